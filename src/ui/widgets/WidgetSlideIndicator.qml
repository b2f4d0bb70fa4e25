import QtQuick
import Vitrel.Ui

// Where a carousel stands: nothing for one slide, a row of dots for two to five, a "7 / 9"
// label from six on. Its sizes are plain pixels and its text is not scaled.
Item {
    id: root

    property int count: 0
    property int current: 0
    // "none", "dots" or "text"; a view-model that decides it itself hands it over.
    property string kind: root.count >= 2 && root.count <= 5 ? "dots" : root.count >= 6 ? "text" : "none"
    property string label: (root.current + 1) + " / " + root.count
    // Every dot takes a full 10 px cell, the small ones centred in it; otherwise a small dot
    // takes only its own width and the row closes up.
    property bool fixedDotCells: false

    visible: root.kind !== "none"
    implicitWidth: root.kind === "dots" ? dots.width : root.kind === "text" ? 50 : 0
    implicitHeight: root.kind === "dots" ? dots.height : root.kind === "text" ? 20 : 0
    width: implicitWidth
    height: implicitHeight

    readonly property color boxColor: Design.pick(Design.isDark ? Design.colors.basic_1 : Design.colors.basic_3,
                                                  Design.colors.basic_3,
                                                  Design.isDark ? Design.colors.basic_1 : Design.colors.plain_1)
    readonly property real unscale: 1 / Math.max(0.0001, DisplayScale.f(1))

    Rectangle {
        id: dots
        objectName: "indicatorDots"
        visible: root.kind === "dots"
        width: row.width + 10
        height: row.height + 10
        radius: Design.isBasic ? 12 : 0
        color: root.boxColor

        Row {
            id: row
            x: 5
            y: 5
            spacing: 5

            Repeater {
                model: root.kind === "dots" ? root.count : 0
                delegate: Item {
                    id: cell
                    required property int index
                    readonly property bool isCurrent: cell.index === root.current
                    readonly property real side: !cell.isCurrent && Design.isModern ? 6 : 10
                    width: root.fixedDotCells ? 10 : cell.side
                    height: 10

                    Rectangle {
                        objectName: cell.isCurrent ? "currentDot" : "dot"
                        anchors.centerIn: parent
                        width: cell.side
                        height: cell.side
                        radius: cell.side / 2
                        color: cell.isCurrent
                               ? Design.pick(Design.colors.secondary, Design.colors.general, Design.colors.secondary)
                               : Design.pick("transparent", Design.withAlpha(Design.colors.basic_2, 102), "transparent")
                        border.width: cell.isCurrent || Design.isClassic ? 0 : Design.isModern ? 2 : 1.5
                        border.color: Design.pick(Design.isDark ? Design.colors.light : Design.colors.secondary,
                                                  "transparent",
                                                  Design.isDark ? Design.colors.basic_3 : Design.colors.basic_2)
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "indicatorLabelBox"
        visible: root.kind === "text"
        width: 50
        height: 20
        radius: 12
        color: root.boxColor

        DesignText {
            objectName: "indicatorLabel"
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            textStyle: Design.pick(Design.isDark ? Design.styles.small_2.withColor(Design.colors.light)
                                                 : Design.styles.small.withColor(Design.colors.plain_1),
                                   Design.styles.small.withColor(Design.colors.basic_1),
                                   Design.styles.small_2.withColor(Design.isDark ? Design.colors.basic_3 : Design.colors.basic_1)
                                       .withWeight(700).withLineHeight(1.0)).scaled(root.unscale)
            text: root.label
        }
    }
}
