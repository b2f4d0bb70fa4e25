import QtQuick
import Vitrel.Ui

// Where the bar stands: dots for two to five items, "3 / 7" for six or more, nothing for one.
// Sizes are plain pixels.
Item {
    id: root

    property int count: 0
    property int current: 0

    readonly property bool dots: root.count >= 2 && root.count <= 5
    readonly property bool label: root.count >= 6
    readonly property color boxColor: Design.pick(Design.isDark ? Design.colors.basic_1 : Design.colors.basic_3,
                                                  Design.colors.basic_3,
                                                  Design.isDark ? Design.colors.basic_1 : Design.colors.plain_1)

    visible: root.count > 1
    implicitWidth: root.dots ? dotRow.width + 10 : root.label ? 50 : 0
    implicitHeight: root.dots ? dotRow.height + 10 : root.label ? 20 : 0

    Rectangle {
        anchors.fill: parent
        color: root.boxColor
        radius: root.label ? 12 : Design.pick(12, 0, 0)
    }

    Row {
        id: dotRow
        objectName: "indicatorDots"
        visible: root.dots
        anchors.centerIn: parent
        spacing: 5

        Repeater {
            model: root.dots ? root.count : 0

            Item {
                id: dot
                required property int index
                readonly property bool isCurrent: dot.index === root.current
                width: 10
                height: 10

                Rectangle {
                    anchors.centerIn: parent
                    width: Design.isModern && !dot.isCurrent ? 6 : 10
                    height: width
                    radius: width / 2
                    color: dot.isCurrent ? Design.pick(Design.colors.secondary, Design.colors.general, Design.colors.secondary)
                                         : Design.pick("transparent", Design.withAlpha(Design.colors.basic_2, 102), "transparent")
                    border.width: dot.isCurrent ? 0 : Design.pick(1.5, 0, 2)
                    border.color: Design.pick(Design.isDark ? Design.colors.light : Design.colors.secondary,
                                              "transparent",
                                              Design.isDark ? Design.colors.basic_3 : Design.colors.basic_2)
                }
            }
        }
    }

    DesignText {
        objectName: "indicatorLabel"
        visible: root.label
        anchors.centerIn: parent
        textStyle: Design.pick(Design.isDark ? Design.styles.small_2 : Design.styles.small,
                               Design.styles.small,
                               Design.styles.small_2.withWeight(700).withLineHeight(1)).scaled(1 / DisplayScale.f(1))
        color: Design.pick(Design.isDark ? Design.colors.light : Design.colors.plain_1,
                           Design.colors.basic_1,
                           Design.isDark ? Design.colors.basic_3 : Design.colors.basic_1)
        text: (root.current + 1) + " / " + root.count
    }
}
