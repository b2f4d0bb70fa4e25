import QtQuick
import QtQuick.Dialogs
import Vitrel.Ui

// The payload viewer: a screen's debug payload as a tree with a search; share writes the
// matching part to "debug.txt" in the data folder and, on a desktop, offers a copy.
Rectangle {
    id: root

    required property DebugPayloadHandle payload
    property string savedPath

    color: "black"

    DebugIconButton {
        id: back
        objectName: "payloadBack"
        x: 8
        y: 8
        source: Qt.resolvedUrl("icons/arrow_back.svg")
        onClicked: ToolsNavigator.pop()
    }

    Text {
        textFormat: Text.PlainText
        objectName: "payloadTitle"
        anchors.left: back.right
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: back.verticalCenter
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideLeft
        text: root.payload.title
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 20
    }

    Row {
        id: tools
        anchors.top: back.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        spacing: 8

        DebugIconButton {
            objectName: "payloadShare"
            source: Qt.resolvedUrl("icons/upload.svg")
            onClicked: {
                root.savedPath = DebugFiles.save("debug.txt", root.payload.filteredText(tree.search))
                if (root.savedPath.length > 0 && DebugFiles.hasDesktop) saveAs.open()
            }
        }

        DebugField {
            objectName: "payloadSearch"
            width: tools.width - 56
            placeholder: "Поиск"
            onEdited: function(text) { tree.search = text.toLowerCase() }
        }
    }

    WidgetDebugData {
        id: tree
        objectName: "payloadTree"
        anchors.top: tools.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        payload: root.payload
        titleSize: 20
        valueSize: 16
    }

    FileDialog {
        id: saveAs
        title: "Please select an output file:"
        fileMode: FileDialog.SaveFile
        currentFolder: DebugFiles.folderUrl()
        selectedFile: DebugFiles.folderUrl() + "/debug.txt"
        // The data folder's copy was only there to be handed over.
        onAccepted: {
            DebugFiles.copyTo(root.savedPath, selectedFile)
            DebugFiles.discard(root.savedPath)
        }
        onRejected: DebugFiles.discard(root.savedPath)
    }
}
