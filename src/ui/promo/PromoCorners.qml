import QtQuick

// Rounds the corners of what lies below it on a plain background: a frame in the background's
// colour whose inner edge is a rounded rectangle of `cornerRadius` along the parent's edges.
// Cheaper than a mask (nothing is rendered off screen), and it moves with its page.
Rectangle {
    id: root

    property real cornerRadius: 0
    property color backgroundColor: "transparent"
    readonly property real frame: Math.ceil(root.cornerRadius / 2) + 1

    visible: root.cornerRadius > 0
    anchors.fill: parent
    anchors.margins: -root.frame
    radius: root.cornerRadius + root.frame
    color: "transparent"
    border.width: root.frame
    border.color: root.backgroundColor
}
