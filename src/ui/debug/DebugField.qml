import QtQuick
import QtQuick.Controls.Basic

// A labelled text field of the debug screens, white on dark.
Column {
    id: root

    property string label
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    // Drawn by a plain Text of ours: the control's own placeholder guesses rich text.
    property string placeholder
    property int maximumLines: 1
    signal edited(string text)

    spacing: 4

    Text {
        textFormat: Text.PlainText
        visible: root.label.length > 0
        text: root.label
        color: Qt.rgba(1, 1, 1, 0.7)
        font.family: "Roboto"
        font.pixelSize: 13
    }

    TextField {
        id: field
        objectName: root.objectName + "_input"
        width: root.width
        color: "white"
        font.family: "Roboto"
        font.pixelSize: 16
        selectByMouse: true
        background: Rectangle {
            color: Qt.rgba(1, 1, 1, 0.08)
            radius: 4
            border.color: field.activeFocus ? "white" : Qt.rgba(1, 1, 1, 0.3)
        }
        onTextEdited: root.edited(text)

        Text {
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: field.length === 0 && field.preeditText.length === 0
            textFormat: Text.PlainText
            text: root.placeholder
            color: Qt.rgba(1, 1, 1, 0.4)
            font: field.font
            elide: Text.ElideRight
        }
    }
}
