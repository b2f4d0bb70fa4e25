import QtQuick
import Vitrel.Ui

// One card of the loyalty block: a caption at the top left and a figure at the bottom right,
// in the card's colours.
Rectangle {
    id: root

    property string caption
    property color textColor
    default property alias figure: figureHolder.data

    implicitHeight: DisplayScale.h(90)
    radius: 10

    DesignText {
        objectName: "caption"
        x: DisplayScale.w(15)
        y: DisplayScale.h(10)
        width: parent.width - 2 * DisplayScale.w(15)
        textStyle: Design.styles.small_2
        color: root.textColor
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: root.caption
    }

    Item {
        id: figureHolder
        anchors.right: parent.right
        anchors.rightMargin: DisplayScale.w(15)
        anchors.bottom: parent.bottom
        width: childrenRect.width
        height: childrenRect.height
    }
}
