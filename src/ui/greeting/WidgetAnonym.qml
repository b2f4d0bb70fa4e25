import QtQuick
import Vitrel.Ui

// The greeting card of a guest without a loyalty client: the POS's greeting and invitation
// (every number in the invitation in the brand colour) and the loyalty QR code beside them.
// Without a QR code the texts take the full width; without texts the card is not drawn.
Item {
    id: root

    readonly property WidgetAnonymModel model: anonymModel
    readonly property color cardColor: Design.colors.plain_1
    // The design's text roles, unless one cannot be read on the card (then the next readable
    // role, or black or white).
    readonly property color textColor: Design.readableAmong(cardColor, [
        Design.pick(Design.colors.plain_2, Design.colors.plain_1, Design.colors.plain_1),
        Design.colors.basic_3, Design.colors.basic_1])
    readonly property color digitColor: Design.readableAmong(cardColor, [Design.colors.general, textColor])

    implicitHeight: anonymModel.cardVisible ? DisplayScale.h(208) : 0
    height: implicitHeight

    WidgetAnonymModel { id: anonymModel }

    // Made only while the card is shown, at the card's size: the texts that shrink to fit are
    // laid out once, for the size they are drawn at (not first for an empty, zero-height card).
    Loader {
        anchors.fill: parent
        active: anonymModel.cardVisible
        sourceComponent: card
    }

    Component {
        id: card

        Rectangle {
            objectName: "anonymCard"
            radius: 10
            clip: true
            color: root.cardColor

            Item {
                id: inner
                anchors.fill: parent
                anchors.leftMargin: DisplayScale.w(20)
                anchors.rightMargin: DisplayScale.w(20)
                anchors.topMargin: DisplayScale.h(20)
                anchors.bottomMargin: DisplayScale.h(20)

                // Long texts or large brand fonts are made smaller until they fit the card.
                Column {
                    id: texts
                    objectName: "anonymTexts"
                    anchors.left: parent.left
                    anchors.right: code.active ? code.left : parent.right
                    anchors.rightMargin: code.active ? DisplayScale.w(20) : 0
                    anchors.verticalCenter: parent.verticalCenter

                    readonly property real gap: greeting.visible && invitation.visible ? DisplayScale.h(20) : 0

                    DesignText {
                        id: greeting
                        objectName: "anonymGreeting"
                        width: parent.width
                        height: Math.min(implicitHeight, invitation.visible ? inner.height * 0.35 : inner.height)
                        visible: text !== ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 8
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: textStyle.lineHeight
                        textStyle: Design.styles.medium
                        color: root.textColor
                        text: anonymModel.greeting
                    }

                    Item {
                        width: 1
                        height: texts.gap
                    }

                    DesignText {
                        id: invitation
                        objectName: "anonymInvitation"
                        width: parent.width
                        height: Math.min(implicitHeight, inner.height - (greeting.visible ? greeting.height : 0) - texts.gap)
                        visible: anonymModel.invitation !== ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 8
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: textStyle.lineHeight
                        textFormat: Text.StyledText
                        textStyle: Design.styles.name
                        color: root.textColor
                        text: {
                            anonymModel.invitation
                            return anonymModel.styledInvitation(root.digitColor, root.textColor)
                        }
                    }
                }

                Loader {
                    id: code
                    objectName: "anonymCode"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    active: anonymModel.cardVisible && anonymModel.qrData !== ""
                    // On a dark card the code gets a white ground with a quiet margin, so that a
                    // phone can find it.
                    sourceComponent: Rectangle {
                        readonly property bool lightGround: Design.isDarkColor(root.cardColor)
                        readonly property real side: Math.round(DisplayScale.f(168))
                        width: side
                        height: side
                        radius: lightGround ? 6 : 0
                        color: lightGround ? "white" : "transparent"

                        WidgetBarcode {
                            objectName: "anonymBarcode"
                            anchors.centerIn: parent
                            width: size
                            height: size
                            barcodeData: anonymModel.qrData
                            type: "qr"
                            size: parent.lightGround ? Math.round(parent.side * 0.86) : parent.side
                        }
                    }
                }
            }
        }
    }
}
