import QtQuick
import Vitrel.Ui

// A small dot in the bottom-left corner while the link to the POS terminal is down: staff see
// it at a glance, guests see no text. The status dialog says what is down.
Rectangle {
    id: mark

    objectName: "linkStatusMark"
    visible: LinkStatus.down
    width: DisplayScale.h(12)
    height: width
    radius: width / 2
    opacity: 0.85
    color: Design.color("error")
    border.width: Math.max(1, DisplayScale.h(2))
    border.color: Design.color("plain_1", "basic_3", "basic_1")
}
