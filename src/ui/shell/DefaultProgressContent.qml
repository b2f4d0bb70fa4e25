import QtQuick

// The overlay's plain content: black at 50 % with a turning ring in the middle.
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.5)

    Rectangle {
        anchors.centerIn: parent
        width: 48
        height: 48
        radius: 24
        color: "transparent"
        border.width: 4
        border.color: "white"

        Rectangle {
            width: 12
            height: 12
            radius: 6
            color: "white"
            x: parent.width / 2 - width / 2
            y: -4
        }

        RotationAnimation on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
        }
    }
}
