import QtQuick
import Vitrel.Ui

// The position in the carousel: nothing for one picture, a row of dots for two to five, a
// "7 / 9" label from six on. Its sizes are plain pixels and its text is not scaled.
Item {
    id: root

    // "none", "dots" or "text" (decided by the carousel's model).
    property string kind: "none"
    property int count: 0
    property int current: 0
    property string label: ""

    implicitWidth: kind === "dots" ? dots.width : kind === "text" ? 50 : 0
    implicitHeight: kind === "dots" ? dots.height : kind === "text" ? 20 : 0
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
                delegate: Rectangle {
                    id: dot
                    required property int index
                    readonly property bool isCurrent: index === root.current
                    readonly property real side: !isCurrent && Design.isModern ? 6 : 10
                    objectName: isCurrent ? "currentDot" : "dot"
                    y: (10 - side) / 2
                    width: side
                    height: side
                    radius: side / 2
                    color: isCurrent
                           ? Design.pick(Design.colors.secondary, Design.colors.general, Design.colors.secondary)
                           : Design.pick("transparent", Design.withAlpha(Design.colors.basic_2, 102), "transparent")
                    border.width: isCurrent || Design.isClassic ? 0 : Design.isModern ? 2 : 1.5
                    border.color: Design.pick(Design.isDark ? Design.colors.light : Design.colors.secondary,
                                              "transparent",
                                              Design.isDark ? Design.colors.basic_3 : Design.colors.basic_2)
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
