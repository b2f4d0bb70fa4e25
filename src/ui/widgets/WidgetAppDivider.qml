import QtQuick
import Vitrel.Ui

// A line: horizontal (full width) or vertical (full height), thickness from the design unless
// given, with a margin around it.
Item {
    id: root

    property bool vertical: false
    property bool strong: false
    property real margin: 0
    // Unset: the design's divider size.
    property var thickness: undefined
    // Unset: basic_2 / secondary / (strong ? basic_3 : basic_2).
    property var color: undefined

    readonly property real lineThickness: thickness !== undefined ? thickness : Design.dividerSize
    readonly property color lineColor: color !== undefined
        ? color
        : Design.color("basic_2", "secondary", strong ? "basic_3" : "basic_2")

    implicitWidth: vertical ? lineThickness + 2 * margin : 0
    implicitHeight: vertical ? 0 : lineThickness + 2 * margin

    Rectangle {
        objectName: "line"
        x: root.margin
        y: root.margin
        width: root.vertical ? root.lineThickness : root.width - 2 * root.margin
        height: root.vertical ? root.height - 2 * root.margin : root.lineThickness
        color: root.lineColor
    }
}
