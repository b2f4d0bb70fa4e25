import QtQuick
import QtQuick.Controls.Basic

// A labelled text field of the debug screens, white on dark.
Column {
    id: root

    property string label
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    property alias placeholder: field.placeholderText
    property int maximumLines: 1
    signal edited(string text)

    spacing: 4

    Text {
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
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
        font.family: "Roboto"
        font.pixelSize: 16
        selectByMouse: true
        background: Rectangle {
            color: Qt.rgba(1, 1, 1, 0.08)
            radius: 4
            border.color: field.activeFocus ? "white" : Qt.rgba(1, 1, 1, 0.3)
        }
        onTextEdited: root.edited(text)
    }
}
