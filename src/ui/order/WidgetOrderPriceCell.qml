import QtQuick
import Vitrel.Ui

// The price cell of an order row: the amount and " ₽", right-aligned, as wide as the price
// column (measured from the fonts by the panel's model), at least 70 units.
Item {
    id: root

    property string amount
    property textStyle amountStyle
    property color amountColor
    property textStyle currencyStyle
    property color currencyColor
    // The common width of the column; 0 until it is known.
    property real columnWidth: 0

    implicitWidth: Math.max(columnWidth > 0 ? columnWidth : DisplayScale.w(70), content.implicitWidth)
    implicitHeight: content.implicitHeight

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
