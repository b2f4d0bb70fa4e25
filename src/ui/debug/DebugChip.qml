import QtQuick

// A chip of the debug screens: white border, filled when chosen; tap and long press.
Rectangle {
    id: root

    property string text
    property color fill: "transparent"
    property color textColor: "white"
    signal tapped()
    signal longPressed()

    implicitWidth: Math.max(label.implicitWidth + 24, 40)
    implicitHeight: 32
    radius: 16
    color: fill
    border.color: "white"
    border.width: 1

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.text
        color: root.textColor
        font.family: "Roboto"
        font.pixelSize: 14
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
        onPressAndHold: root.longPressed()
    }
}
