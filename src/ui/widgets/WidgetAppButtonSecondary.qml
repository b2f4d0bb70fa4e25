import QtQuick
import Vitrel.Ui

// The outlined secondary button: transparent, 1-wide border, one line of text. Same busy rule
// as the primary button.
HapticWidget {
    id: root

    property string text
    property color borderColor: Design.color("basic_3")
    property color textColor: Design.color("basic_3")
    property real buttonHeight: DisplayScale.h(48)
    property var action: null
    // A C++ action that takes time (ButtonTask): run on tap after `action`; taps are ignored
    // while it runs.
    property ButtonTask task: null
    readonly property bool busy: task !== null && task.busy

    readonly property real radius: {
        const custom = Design.designNumber("button_border_radius")
        return custom !== undefined ? custom : Design.pick(4, 0, 0)
    }

    implicitWidth: label.implicitWidth + 16
    implicitHeight: buttonHeight

    onTapped: handleTap()

    function handleTap() {
        if (!root.enabled || root.busy) return
        const act = root.action
        if (act) act()
        if (root.task) root.task.run()
    }

    Rectangle {
        width: root.width
        height: root.height
        radius: root.radius
        color: "transparent"
        border.color: root.borderColor
        border.width: 1

        Text {
            id: label
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: parent.width - 16
            height: parent.height - 2
            text: Design.upper(root.text)
            color: root.textColor
            font: Design.text("medium", "small_2", "medium")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
