import QtQuick
import Vitrel.Ui

// The toast at the top of the screen: a full-width bar with square corners, white centred
// Roboto 16 with line height 1.5. A tap closes it.
Item {
    id: root

    objectName: "toastHost"
    height: bar.height

    // Made by the first toast: that one slides in like every toast after it.
    property bool made: false
    Component.onCompleted: made = true

    Rectangle {
        id: bar
        objectName: "toast"
        width: root.width
        height: label.implicitHeight + 24
        y: root.made && ToolsFlushbar.shown ? 0 : -height
        visible: y > -height
        color: ToolsFlushbar.color
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Text {
            id: label
            textFormat: Text.PlainText
            objectName: "toastText"
            anchors.centerIn: parent
            width: parent.width - 32
            text: ToolsFlushbar.text
            color: "white"
            font.family: "Roboto"
            font.pixelSize: 16
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.5
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        MouseArea {
            anchors.fill: parent
            onClicked: ToolsFlushbar.dismiss()
        }
    }
}
