import QtQuick
import Vitrel.Ui

// The primary button. `action` may return a promise (or a QCoro task): the button stays busy
// and ignores taps until it settles. A disabled button ignores taps.
HapticWidget {
    id: root

    property string text
    property real buttonHeight: DisplayScale.h(48)
    // Called on tap; a returned thenable keeps the button busy until it settles.
    property var action: null
    readonly property bool busy: d.busy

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
        if (!root.enabled || d.busy) return
        d.busy = true
        let result
        try {
            result = root.action ? root.action() : undefined
        } catch (e) {
            d.busy = false
            throw e
        }
        if (result && typeof result.then === "function") {
            result.then(function() { d.busy = false },
                        function(error) { d.busy = false; throw error })
        } else {
            d.busy = false
        }
    }

    QtObject {
        id: d
        property bool busy: false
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
