import QtQuick
import Vitrel.Ui

// A round icon button of the debug screens (back, share, show and hide).
Rectangle {
    id: root

    property url source
    property color iconColor: "white"
    signal clicked()

    width: 40
    height: 40
    radius: width / 2
    color: area.pressed ? Qt.rgba(1, 1, 1, 0.2) : "transparent"

    TintedSvg {
        anchors.centerIn: parent
        width: 24
        height: 24
        source: root.source
        color: root.iconColor
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
