import QtQuick
import Vitrel.Ui

// One row of the order list (a delegate of OrderLinesModel): a product row, the heading of a
// modifiers block, a modifier row or a divider, indented and spaced as the model says.
Item {
    id: root

    required property int kind
    required property real indent
    required property real topGap
    required property real bottomGap
    required property string name
    required property string quantity
    required property string amount
    required property bool hasPrice
    required property bool positive
    required property bool lineDivider
    // The price column's common width (0 until it is known).
    property real columnWidth: 0
    // What lies under the row: every text colour is made readable on it.
    property color backgroundColor: Design.pick(Design.colors.plain_1, Design.colors.basic_3,
                                                Design.colors.general)

    readonly property color nameColor: Design.readableOn(
        Design.pick(Design.colors.basic_3, Design.colors.basic_1, Design.colors.basic_3),
        backgroundColor)
    readonly property textStyle quantityStyle: Design.pick(Design.styles.g_small_2,
                                                           Design.styles.small_2,
                                                           Design.styles.small_2)
    readonly property textStyle amountStyle: Design.pick(Design.styles.g_small_2,
                                                         Design.styles.small_2,
                                                         Design.styles.small_2)
    readonly property color productAmountColor: Design.readableOn(
        Design.pick(Design.colors.general, Design.colors.general, Design.colors.secondary),
        backgroundColor)
    readonly property color modifierAmountColor: Design.readableOn(Design.isBasic
        ? Design.colors.secondary
        : (positive ? Design.colors.tertiary : Design.colors.dark_1), backgroundColor)
    readonly property color dividerColor: Design.pick(Design.colors.basic_2, Design.colors.secondary,
                                                      Design.colors.basic_3)

    implicitHeight: DisplayScale.h(topGap) + content.height + DisplayScale.h(bottomGap)

    Loader {
        id: content
        x: DisplayScale.w(root.indent)
        y: DisplayScale.h(root.topGap)
        width: root.width - x
        sourceComponent: root.kind === OrderLinesModel.Divider ? divider
                       : root.kind === OrderLinesModel.ModifiersTitle ? heading
                       : line
    }

    Component {
        id: line
        Item {
            implicitHeight: Math.max(nameText.implicitHeight, quantityText.implicitHeight,
                                     price.implicitHeight)
            readonly property real gap: DisplayScale.w(10)

            DesignText {
                id: nameText
                objectName: "name"
                width: parent.width - (root.hasPrice ? quantityText.width + price.width
                                                       + (quantityText.visible ? 2 : 1) * parent.gap : 0)
                textStyle: Design.styles.small_2
                color: root.nameColor
                wrapMode: Text.Wrap
                text: root.name
            }
            DesignText {
                id: quantityText
                objectName: "quantity"
                visible: root.hasPrice && root.quantity !== ""
                width: visible ? implicitWidth : 0
                anchors.right: price.left
                anchors.rightMargin: parent.gap
                textStyle: root.quantityStyle
                color: root.nameColor
                text: root.quantity
            }
            WidgetOrderPriceCell {
                id: price
                objectName: "priceCell"
                visible: root.hasPrice
                anchors.right: parent.right
                width: visible ? implicitWidth : 0
                columnWidth: root.columnWidth
                amount: root.amount
                amountStyle: root.amountStyle
                amountColor: root.kind === OrderLinesModel.Modifier ? root.modifierAmountColor
                                                                    : root.productAmountColor
                currencyStyle: root.quantityStyle
                currencyColor: root.nameColor
            }
        }
    }

    Component {
        id: heading
        Item {
            implicitHeight: headingText.implicitHeight
            DesignText {
                id: headingText
                objectName: "modifiersTitle"
                textStyle: Design.pick(Design.styles.g_small_2, Design.styles.small,
                                       Design.styles.small)
                color: Design.readableOn(Design.pick(Design.colors.dark_1, Design.colors.dark_1,
                                                     Design.colors.basic_3), root.backgroundColor)
                text: root.name
            }
            WidgetAppDivider {
                anchors.left: headingText.right
                anchors.leftMargin: DisplayScale.h(30)
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                thickness: Design.pick(1.0, 1.5, 1.0)
                color: root.dividerColor
            }
        }
    }

    Component {
        id: divider
        WidgetAppDivider {
            objectName: root.lineDivider ? "lineDivider" : "innerDivider"
            implicitHeight: lineThickness
            color: root.dividerColor
        }
    }
}
