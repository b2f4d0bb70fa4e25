import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Vitrel.Ui

// The logs viewer: newest first, filter chips (tap: include, long press: exclude), search with
// the matches marked, tap to open an entry, long press to copy it; export writes every entry.
Rectangle {
    id: root

    property var chips: []
    property string savedPath
    readonly property ScreenLogsModel model: logsModel

    color: "black"

    ScreenLogsModel {
        id: logsModel
        chips: root.chips
    }
    Component.onCompleted: logsModel.open()

    Row {
        id: tools
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 8

        DebugIconButton {
            objectName: "logsBack"
            source: Qt.resolvedUrl("icons/arrow_back.svg")
            onClicked: ToolsNavigator.pop()
        }
        DebugIconButton {
            objectName: "logsExport"
            source: Qt.resolvedUrl("icons/upload.svg")
            onClicked: {
                root.savedPath = logsModel.exportAll()
                if (root.savedPath.length > 0 && DebugFiles.hasDesktop) {
                    saveAs.selectedFile = DebugFiles.folderUrl() + "/" + root.savedPath.split("/").pop()
                    saveAs.open()
                }
            }
        }
        DebugField {
            objectName: "logsSearch"
            width: tools.width - 96
            placeholder: "Поиск"
            onEdited: function(text) { logsModel.search = text }
        }
    }

    Flow {
        id: chipRow
        anchors.top: tools.bottom
        anchors.topMargin: 8
        x: 8
        width: parent.width - 16
        spacing: 8
        Repeater {
            model: logsModel.chips
            DebugChip {
                required property int index
                required property string modelData
                objectName: "chip_" + index
                text: modelData
                fill: logsModel.chipStates[index] === "include" ? "#2e7d32"
                    : logsModel.chipStates[index] === "exclude" ? "#c62828" : "transparent"
                onTapped: logsModel.tapChip(index)
                onLongPressed: logsModel.longPressChip(index)
            }
        }
    }

    ListView {
        id: list
        objectName: "logsList"
        anchors.top: chipRow.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        clip: true
        spacing: 12
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        model: logsModel.entries
        ScrollBar.vertical: ScrollBar {}

        delegate: Column {
            id: entry

            required property int index
            required property int kind
            required property string time
            required property color levelColor
            required property string bodyText
            required property color textColor
            required property bool expanded

            width: ListView.view.width
            spacing: 4

            Row {
                visible: entry.expanded
                spacing: 8
                DebugChip { text: "Копировать"; onTapped: logsModel.copy(entry.index) }
                DebugChip {
                    text: "Отправить"
                    onTapped: {
                        root.savedPath = logsModel.share(entry.index)
                        if (root.savedPath.length > 0 && DebugFiles.hasDesktop) {
                            saveAs.selectedFile = DebugFiles.folderUrl() + "/" + root.savedPath.split("/").pop()
                            saveAs.open()
                        }
                    }
                }
            }

            Item {
                width: entry.width
                height: Math.max(timeLabel.implicitHeight, body.implicitHeight)

                Text {
                    id: timeLabel
                    textFormat: Text.PlainText
                    width: 72
                    text: entry.time
                    color: entry.levelColor
                    font.family: "Roboto"
                    font.pixelSize: 13
                }
                Text {
                    id: body
                    anchors.left: timeLabel.right
                    anchors.right: parent.right
                    textFormat: Text.StyledText
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: entry.expanded ? 1000 : 6
                    elide: Text.ElideRight
                    text: entry.bodyText
                    color: entry.textColor
                    font.family: "Roboto"
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: logsModel.toggle(entry.index)
                    onPressAndHold: logsModel.copy(entry.index)
                }
            }

            Loader {
                active: entry.expanded && entry.kind === 1
                visible: active
                width: entry.width
                sourceComponent: Rectangle {
                    width: entry.width
                    height: tree.contentHeight + 16
                    color: "transparent"
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                    radius: 4
                    WidgetDebugData {
                        id: tree
                        x: 8
                        y: 8
                        width: parent.width - 16
                        height: contentHeight
                        embedded: true
                        titleSize: 14
                        valueSize: 14
                        search: logsModel.search
                        payload: logsModel.requestPayload(entry.index)
                    }
                }
            }
        }
    }

    FileDialog {
        id: saveAs
        title: "Please select an output file:"
        fileMode: FileDialog.SaveFile
        currentFolder: DebugFiles.folderUrl()
        // The data folder's copy was only there to be handed over.
        onAccepted: {
            DebugFiles.copyTo(root.savedPath, selectedFile)
            DebugFiles.discard(root.savedPath)
        }
        onRejected: DebugFiles.discard(root.savedPath)
    }
}
