import QtQuick
import Vitrel.Ui

// The money lines under the order: amount, discount (counted), points spent and the total to
// pay (counted), separated by thin lines.
Column {
    id: root

    required property WidgetOrderModel model
    // What lies under the summary; every text colour is made readable on it.
    property color backgroundColor: Design.pick(Design.colors.plain_1, Design.colors.basic_3,
                                                Design.colors.general)

    readonly property textStyle labelStyle: Design.styles.small_2
    readonly property color labelColor: Design.readableOn(
        Design.pick(Design.colors.plain_2, Design.colors.basic_3, Design.colors.basic_1),
        backgroundColor)
    readonly property color mutedColor: Design.readableOn(
        Design.pick(Design.colors.basic_2, Design.colors.basic_3,
                    Design.isDark ? Design.colors.basic_1 : Design.colors.dark_1),
        backgroundColor)
    readonly property color highlightColor: Design.readableOn(
        Design.pick(Design.colors.green, Design.colors.secondary,
                    Design.isDark ? Design.colors.basic_1 : Design.colors.secondary),
        backgroundColor)
    readonly property color dividerColor: Design.pick(Design.colors.basic_2, Design.colors.secondary,
        Design.isDark ? Design.colors.basic_1 : Design.colors.basic_3)
    readonly property bool discountPositive: model.discount > 0
    readonly property bool pointsPositive: model.pointsSpent > 0

    Column {
        width: parent.width - DisplayScale.w(5)

        WidgetOrderSummaryLine {
            objectName: "costLine"
            width: parent.width
            labelStyle: root.labelStyle
            labelColor: root.labelColor
            label: Design.trUpper("orderSummaryName")
            DesignText {
                objectName: "costValue"
                textStyle: root.labelStyle
                color: Design.readableOn(Design.pick(Design.colors.general, Design.colors.basic_3,
                                                     Design.colors.basic_1), root.backgroundColor)
                text: root.model.costText
            }
            DesignText {
                textStyle: root.labelStyle
                color: root.labelColor
                text: " ₽"
            }
        }
        Item { width: 1; height: DisplayScale.h(9) }
        WidgetAppDivider { width: parent.width; color: root.dividerColor }
        Item { width: 1; height: DisplayScale.h(9) }
        WidgetOrderSummaryLine {
            objectName: "discountLine"
            width: parent.width
            labelStyle: root.labelStyle
            labelColor: root.labelColor
            label: Design.trUpper("orderSummaryDiscount")
            WidgetAnimatedCounter {
                objectName: "discountCounter"
                textStyle: root.labelStyle
                color: root.discountPositive ? root.highlightColor : root.mutedColor
                value: root.model.discount
                valueText: root.model.discountText
                prefix: root.discountPositive ? "—" : ""
            }
            DesignText {
                textStyle: root.labelStyle
                color: root.discountPositive ? root.labelColor : root.mutedColor
                text: " ₽"
            }
        }
        Item { width: 1; height: DisplayScale.h(10) }
        WidgetAppDivider { width: parent.width; color: root.dividerColor }
        Item { width: 1; height: DisplayScale.h(10) }
        WidgetOrderSummaryLine {
            objectName: "pointsLine"
            width: parent.width
            labelStyle: root.labelStyle
            labelColor: root.labelColor
            label: Design.trUpper("orderSummaryPoints")
            DesignText {
                objectName: "pointsValue"
                textStyle: root.labelStyle
                color: root.pointsPositive ? root.highlightColor : root.mutedColor
                text: root.model.pointsSpentText
            }
        }
        Item { width: 1; height: DisplayScale.h(9) }
        WidgetAppDivider { width: parent.width; color: root.dividerColor }
        Item { width: 1; height: DisplayScale.h(9) }
    }

    Item {
        objectName: "totalLine"
        width: parent.width
        height: Math.max(totalLabel.implicitHeight, totalCounter.implicitHeight)
        DesignText {
            id: totalLabel
            anchors.left: parent.left
            anchors.right: totalCounter.left
            anchors.verticalCenter: parent.verticalCenter
            textStyle: Design.styles.medium
            color: root.labelColor
            elide: Text.ElideRight
            text: Design.trUpper("orderSummaryTotal")
        }
        WidgetAnimatedCounter {
            id: totalCounter
            objectName: "totalCounter"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            textStyle: Design.styles.basic
            color: Design.readableOn(Design.pick(Design.colors.plain_2, Design.colors.secondary,
                                    Design.isDark ? Design.colors.basic_1 : Design.colors.secondary),
                                     root.backgroundColor)
            value: root.model.total
            valueText: root.model.totalText
            suffix: " ₽"
        }
    }
}
