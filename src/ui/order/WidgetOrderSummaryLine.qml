import QtQuick
import Vitrel.Ui

// One 20-unit line of the order summary: the label on the left, the value parts on the right.
Item {
    id: root

    property string label
    property textStyle labelStyle
    property color labelColor
    default property alias value: valueHolder.data

    height: DisplayScale.h(20)

    DesignText {
        anchors.left: parent.left
        anchors.right: valueHolder.left
        anchors.rightMargin: DisplayScale.w(10)
        anchors.verticalCenter: parent.verticalCenter
        textStyle: root.labelStyle
        color: root.labelColor
        elide: Text.ElideRight
        text: root.label
    }

    Row {
        id: valueHolder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
