import QtQuick
import Vitrel.Ui

// The designed input field: a right-aligned label that fades in and out, a single centred
// input with its hint, and a line underneath that shows focus and error.
FocusScope {
    id: root

    property string hintText
    property string labelText
    property alias text: input.text
    property color idleLineColor: Design.color("basic_2")
    property font inputFont: Design.text("medium")
    property font hintFont: Design.text("medium")
    property color inputColor: Design.color("basic_3", "basic_1", "basic_3")
    property color hintColor: Design.color("dark_1")
    property bool labelVisible: false
    property bool error: false
    property real lineMargin: 0
    property alias inputItem: input

    signal edited(string text)
    // Enter or Return in the input (QR scanners end a code with it).
    signal accepted()

    readonly property color lineColor: error
        ? Design.color("error")
        : input.activeFocus ? Design.color("basic_3", "dark_1", "dark_1") : idleLineColor
    readonly property bool labelShown: labelVisible && labelText.length > 0

    implicitWidth: DisplayScale.w(300)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: root.width

        Row {
            anchors.right: parent.right
            Item {
                width: 4
                height: 1
                visible: !root.labelShown
            }
            Text {
                textFormat: Text.PlainText
                objectName: "label"
                text: root.labelText
                opacity: root.labelShown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 400 } }
                font: Design.text("small", "small", "small_2")
                color: root.error ? Design.color("error")
                                  : Design.color("general_v2", "secondary", "basic_1")
            }
        }

        Item {
            width: parent.width
            height: Math.max(input.implicitHeight, hint.implicitHeight)

            TextInput {
                id: input
                objectName: "input"
                anchors.fill: parent
                focus: true
                font: root.inputFont
                color: root.inputColor
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                cursorDelegate: Rectangle {
                    width: 2
                    color: root.inputColor
                    visible: input.cursorVisible
                }
                onTextEdited: root.edited(text)
                onAccepted: root.accepted()
            }

            Text {
                id: hint
                textFormat: Text.PlainText
                objectName: "hint"
                anchors.fill: parent
                visible: input.text.length === 0
                text: Design.upper(root.hintText)
                font: root.hintFont
                color: root.hintColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }

        WidgetAppDivider {
            objectName: "line"
            width: parent.width
            thickness: 1.0
            color: root.lineColor
            margin: root.lineMargin
        }
    }
}
