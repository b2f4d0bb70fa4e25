import QtQuick
import Vitrel.Ui

// A tinted SVG icon that takes taps on its whole square, transparent parts included.
Item {
    id: root

    property url source
    property real iconWidth: DisplayScale.h(24)
    // Without a colour: basic_3 / basic_2 / basic_3.
    property color color: Design.color("basic_3", "basic_2", "basic_3")

    signal tapped()

    implicitWidth: iconWidth
    implicitHeight: iconWidth

    TintedSvg {
        anchors.fill: parent
        source: root.source
        color: root.color
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
