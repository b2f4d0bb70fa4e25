import QtQuick
import Vitrel.Ui

// The primary button. A tap calls `action` (a plain function) and then runs `task` (a C++
// action, ButtonTask); while the task runs the button is busy and ignores taps. A disabled
// button ignores taps.
HapticWidget {
    id: root

    property string text
    property real buttonHeight: DisplayScale.h(48)
    // Called on tap.
    property var action: null
    // A C++ action that takes time (ButtonTask): run on tap after `action`; taps are ignored
    // while it runs.
    property ButtonTask task: null
    readonly property bool busy: task !== null && task.busy

    readonly property color fillColor: root.enabled
        ? Design.color("general", "general", "secondary")
        : Design.color("basic_1", "secondary", "dark_1")
    readonly property color textColor: {
        const custom = Design.designColor("button_primary_text_color")
        if (custom.valid) return custom
        return Design.pick(Design.color(root.enabled ? "basic_1" : "basic_2"),
                           Design.color("basic_3"),
                           Design.color(Design.isDark ? "basic_1" : "basic_3"))
    }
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
        objectName: "entrance"
        width: root.width
        height: root.height
        radius: root.radius
        color: root.fillColor
        border.color: root.fillColor
        border.width: Design.dividerSize
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on radius { NumberAnimation { duration: 200 } }

        Text {
            id: label
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            visible: root.text.length > 0
            text: Design.upper(root.text)
            color: root.textColor
            font: Design.text("medium", "small_2", "medium")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        // Modern: a disabled button is veiled with 10 % of plain_1.
        Rectangle {
            objectName: "disabledVeil"
            anchors.fill: parent
            radius: parent.radius
            visible: Design.isModern && !root.enabled
            color: Design.withAlpha(Design.color("plain_1"), 26)
        }
    }
}
