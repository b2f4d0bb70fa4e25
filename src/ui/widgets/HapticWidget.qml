import QtQuick

// Press feedback of the designed buttons: on a tap the content shrinks to 95 % over 100 ms,
// grows back while the tap action already runs. Taps count on transparent parts too.
Item {
    id: root

    default property alias content: holder.data
    // 0 at rest, 0.05 fully pressed; the content is scaled by 1 - value.
    property real value: 0

    signal tapped()
    signal pressedDown()
    signal releasedUp()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        scale: 1 - root.value
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onPressed: root.pressedDown()
        onReleased: root.releasedUp()
        onClicked: forward.restart()
    }

    NumberAnimation {
        id: forward
        target: root; property: "value"; to: 0.05; duration: 100
        onFinished: {
            backward.restart()
            root.tapped()
        }
    }

    NumberAnimation {
        id: backward
        target: root; property: "value"; to: 0; duration: 100
    }
}
