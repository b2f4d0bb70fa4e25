import QtQuick
import QtQuick.Layouts
import Vitrel.Ui

// The settings PIN card: the title; the error text, one cell per digit of the configured PIN
// (a dot for each entered digit) and their bars as one tappable group; the button. A transparent
// input holds the keyboard focus from the start, gets it back after a wrong PIN and takes only
// what the mask of digits accepts.
FocusScope {
    id: root

    required property DialogSettingsPinModel model

    signal closeRequested(var value)

    readonly property color textColor: Design.color("basic_3", "basic_1", "basic_3")
    readonly property color filledColor: root.textColor
    readonly property color currentColor: Design.color("general", "general", "secondary")
    readonly property color emptyColor: Design.color("basic_2", "dark_1", "dark_1")
    readonly property font digitFont: Design.text("medium")
    // Four cells as designed; up to eight narrower ones fit the same width.
    readonly property real cellWidth: DisplayScale.w(root.model.length > 4 ? 30 : 48)
    readonly property real cellSpacing: DisplayScale.w(root.model.length > 4 ? 6 : 16)

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    focus: true

    Connections {
        target: root.model
        function onCloseRequested(value) { root.closeRequested(value) }
        function onRefocusRequested(delayMs) {
            codeInput.focus = false
            refocus.interval = Math.max(1, delayMs)
            refocus.restart()
        }
    }

    function submit() {
        codeInput.focus = false
        root.model.submit()
    }

    Timer {
        id: refocus
        onTriggered: codeInput.forceActiveFocus()
    }

    TextInput {
        id: codeInput
        objectName: "code_input"
        width: 1
        height: 1
        opacity: 0
        focus: true
        selectByMouse: false
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
        onTextEdited: {
            const shown = root.model.edit(text)
            if (text !== shown) text = shown
            cursorPosition = text.length
        }
        onAccepted: root.submit()
    }

    ColumnLayout {
        id: column
        width: root.width
        spacing: DisplayScale.h(16)

        Text {
            textFormat: Text.PlainText
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: DisplayScale.w(360)
            text: Design.trUpper("settingsPinTitle")
            color: root.textColor
            font: Design.text("medium")
            lineHeightMode: Text.ProportionalHeight
            lineHeight: Design.lineHeight("medium")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 8
            elide: Text.ElideRight
        }

        Item {
            objectName: "cellGroup"
            Layout.fillWidth: true
            Layout.preferredWidth: DisplayScale.w(300)
            implicitHeight: group.implicitHeight

            ColumnLayout {
                id: group
                width: parent.width
                spacing: DisplayScale.h(8)

                Text {
                    textFormat: Text.PlainText
                    objectName: "errorText"
                    Layout.fillWidth: true
                    text: root.model.errorText
                    color: Design.color("error")
                    font: Design.text("small", "small", "small_2")
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                }

                Row {
                    id: cells
                    Layout.alignment: Qt.AlignHCenter
                    spacing: root.cellSpacing

                    Repeater {
                        model: root.model.length
                        delegate: Column {
                            id: cell
                            required property int index
                            spacing: DisplayScale.h(6)

                            Text {
                                textFormat: Text.PlainText
                                objectName: "digit" + cell.index
                                width: root.cellWidth
                                text: root.model.cells[cell.index]
                                color: root.textColor
                                // The medium style's family and weight, at a size that fits a cell.
                                font.family: root.digitFont.family
                                font.weight: root.digitFont.weight
                                font.pixelSize: DisplayScale.f(32)
                                horizontalAlignment: Text.AlignHCenter
                                // Keeps the row's height while cells are empty.
                                height: Math.max(implicitHeight, DisplayScale.h(40))
                                verticalAlignment: Text.AlignBottom
                            }

                            Rectangle {
                                objectName: "bar" + cell.index
                                readonly property string state_: root.model.bars[cell.index]
                                width: root.cellWidth
                                height: Math.max(2, DisplayScale.h(3))
                                radius: height / 2
                                color: state_ === "filled" ? root.filledColor
                                       : state_ === "current" ? root.currentColor : root.emptyColor
                            }
                        }
                    }
                }
            }

            MouseArea {
                // var: qmllint of Qt 6.4 knows Qt.inputMethod only as a QObject.
                readonly property var inputMethod: Qt.inputMethod
                anchors.fill: parent
                onClicked: root.model.tapCells(inputMethod.visible
                                               ? inputMethod.keyboardRectangle.height : 0)
            }
        }

        WidgetAppButton {
            objectName: "acceptButton"
            Layout.fillWidth: true
            Layout.minimumWidth: DisplayScale.w(240)
            Layout.topMargin: DisplayScale.h(8)
            text: Design.tr("settingsPinAction")
            action: root.submit
        }
    }
}
