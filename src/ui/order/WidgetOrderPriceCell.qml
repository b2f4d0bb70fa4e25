import QtQuick
import Vitrel.Ui

// The price cell of an order row: the amount and " ₽", right-aligned, at least as wide as the
// price column's common width. Reports its laid-out width once per measuring pass.
Item {
    id: root

    property string amount
    property textStyle amountStyle
    property color amountColor
    property textStyle currencyStyle
    property color currencyColor
    property WidgetOrderItemPriceWidthController controller

    readonly property real baseWidth: DisplayScale.w(70)
    readonly property real minWidth: controller && controller.columnWidth > 0
                                     ? controller.columnWidth : baseWidth
    property int reportedPass: -1

    implicitWidth: Math.max(minWidth, content.implicitWidth)
    implicitHeight: content.implicitHeight

    function report() {
        if (!controller || reportedPass === controller.pass) return
        reportedPass = controller.pass
        // The width the cell is laid out with while the pass runs (the 70-unit minimum).
        controller.checkWidth(Math.max(baseWidth, content.implicitWidth))
    }

    Component.onCompleted: report()

    Connections {
        target: root.controller
        function onPassChanged() { root.report() }
    }

    Row {
        id: content
        objectName: "priceContent"
        anchors.right: parent.right

        DesignText {
            objectName: "amount"
            textStyle: root.amountStyle
            color: root.amountColor
            text: root.amount
        }
        DesignText {
            textStyle: root.currencyStyle
            color: root.currencyColor
            text: " " + Design.upper("₽")
        }
    }
}
