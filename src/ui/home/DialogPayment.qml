import QtQuick
import Vitrel.Ui

// The card over both panels while the guest pays: "please pay" with the busy indicator, then
// the thank-you (the guest's name, the points earned) with the done icon. Its texts come from
// DialogPaymentModel; the home screen decides when it is shown.
Item {
    id: root

    objectName: "paymentDialog"

    readonly property DialogPaymentModel model: paymentModel
    readonly property real margin: DisplayScale.f(30)
    // The card never grows wider than most of the screen; long texts wrap instead.
    readonly property real maxContentWidth: Math.max(DisplayScale.f(350), width * 0.8) - 2 * margin

    readonly property textStyle titleStyle: Design.isBasic
        ? Design.styles.name.withLineHeight(1.0)
        : Design.isModern ? Design.styles.name.withWeight(800) : Design.styles.name
    readonly property color titleColor: Design.readableOn(Design.pick(Design.colors.basic_3,
        Design.colors.basic_2, Design.isLight ? Design.colors.basic_1 : Design.colors.basic_3),
        cardColor)
    readonly property textStyle messageStyle: Design.isBasic
        ? Design.styles.medium.withWeight(500).withWidth(80) : Design.styles.medium
    readonly property color messageColor: Design.readableOn(Design.pick(Design.colors.basic_3,
        Design.colors.basic_2, Design.isLight ? Design.colors.basic_1 : Design.colors.basic_3),
        cardColor)
    readonly property color cardColor: Design.isBasic ? Design.colors.plain_1
        : Design.isClassic ? Design.colors.basic_3
        : (Design.isLight ? Design.colors.basic_3 : Design.colors.basic_1)

    DialogPaymentModel { id: paymentModel }

    Rectangle {
        objectName: "paymentBackdrop"
        anchors.fill: parent
        color: Design.isClassic ? Design.withAlpha(Design.colors.superdark, 204)
                                : Design.withAlpha(Design.colors.plain_2, 102)
    }

    Rectangle {
        id: card
        objectName: "paymentCard"
        anchors.centerIn: parent
        radius: 20
        width: Math.max(DisplayScale.f(350), content.width + 2 * root.margin)
        height: content.height + 2 * root.margin
        color: root.cardColor

        Column {
            id: content
            x: (card.width - width) / 2
            y: root.margin
            width: Math.min(root.maxContentWidth,
                            Math.max(title.implicitWidth, message.implicitWidth,
                                     points.visible ? points.implicitWidth : 0))

            DesignText {
                id: title
                objectName: "paymentTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textStyle: root.titleStyle
                color: root.titleColor
                text: paymentModel.titleText
            }

            Item { width: 1; height: DisplayScale.h(paymentModel.pointsShown ? 18 : 10) }

            Item {
                width: parent.width
                height: Math.max(DisplayScale.h(70), messageColumn.height)

                Column {
                    id: messageColumn
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter

                    DesignText {
                        id: message
                        objectName: "paymentMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textStyle: root.messageStyle
                        color: root.messageColor
                        text: paymentModel.messageText
                    }

                    Row {
                        id: points
                        objectName: "paymentPoints"
                        visible: paymentModel.pointsShown
                        anchors.horizontalCenter: parent.horizontalCenter

                        DesignText {
                            objectName: "paymentPointsNumber"
                            anchors.baseline: word.baseline
                            textStyle: root.messageStyle.scaled(24 / 20).withLineHeight(1.1)
                            color: Design.readableOn(Design.colors.general, root.cardColor)
                            text: paymentModel.pointsNumber
                        }
                        DesignText {
                            id: word
                            objectName: "paymentPointsWord"
                            textStyle: root.messageStyle
                            color: root.messageColor
                            text: paymentModel.pointsWord
                        }
                    }
                }
            }

            Item { width: 1; height: DisplayScale.h(paymentModel.pointsShown ? 26 : 40) }

            Item {
                width: parent.width
                height: DisplayScale.f(50)

                TintedSvg {
                    objectName: "paymentDone"
                    visible: paymentModel.paid
                    anchors.centerIn: parent
                    width: DisplayScale.f(50)
                    height: width
                    source: Qt.resolvedUrl("icons/promo_done.svg")
                    color: Design.colors.success
                }
                WidgetAppProgressIndicator {
                    objectName: "paymentBusy"
                    visible: !paymentModel.paid
                    anchors.centerIn: parent
                }
            }

            Item { width: 1; height: DisplayScale.h(40) }
        }
    }
}
