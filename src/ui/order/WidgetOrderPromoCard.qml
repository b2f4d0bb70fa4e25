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
        id: caption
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

    // On a narrow card the caption takes two lines: the figure then shrinks into the height
    // left under it (10 units below the caption) instead of running into it.
    Item {
        id: figureHolder
        objectName: "figure"
        readonly property real room: root.height - caption.y - caption.height - DisplayScale.h(10)
        anchors.right: parent.right
        anchors.rightMargin: DisplayScale.w(15)
        anchors.bottom: parent.bottom
        width: childrenRect.width
        height: childrenRect.height
        transformOrigin: Item.BottomRight
        scale: height > room && room > 0 ? room / height : 1
    }
}
