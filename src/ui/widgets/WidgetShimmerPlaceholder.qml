import QtQuick
import Vitrel.Ui

// A loading placeholder: a block in basic_2 at 30 % with a 60 % highlight sweeping across it.
// The sweep runs only while the block is on screen, so a hidden placeholder draws no frames.
Rectangle {
    id: root

    property real placeholderHeight: DisplayScale.h(24)

    implicitHeight: placeholderHeight
    color: Design.withAlpha(Design.color("basic_2"), 77)
    clip: true

    Rectangle {
        id: highlight
        width: root.width / 2
        height: root.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Design.withAlpha(Design.color("basic_2"), 153) }
            GradientStop { position: 1; color: "transparent" }
        }

        NumberAnimation on x {
            from: -highlight.width
            to: root.width
            duration: 1500
            loops: Animation.Infinite
            running: root.visible && root.width > 0
        }
    }
}
