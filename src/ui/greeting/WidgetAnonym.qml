import QtQuick
import Vitrel.Ui

// The greeting card of a guest without a loyalty client: the POS's greeting and invitation
// (every number in the invitation in the brand colour) and the loyalty QR code beside them.
// Without a QR code the texts take the full width; without texts the card is not drawn.
Item {
    id: root

    readonly property WidgetAnonymModel model: anonymModel
    readonly property color textColor: Design.pick(Design.colors.plain_2, Design.colors.plain_1, Design.colors.plain_1)

    implicitHeight: anonymModel.cardVisible ? DisplayScale.h(208) : 0
    height: implicitHeight

    WidgetAnonymModel { id: anonymModel }

    Rectangle {
        objectName: "anonymCard"
        anchors.fill: parent
        visible: anonymModel.cardVisible
        radius: 10
        clip: true
        color: Design.colors.plain_1

        Item {
            id: inner
            anchors.fill: parent
            anchors.leftMargin: DisplayScale.w(20)
            anchors.rightMargin: DisplayScale.w(20)
            anchors.topMargin: DisplayScale.h(20)
            anchors.bottomMargin: DisplayScale.h(20)

            Column {
                objectName: "anonymTexts"
                anchors.left: parent.left
                anchors.right: code.active ? code.left : parent.right
                anchors.rightMargin: code.active ? DisplayScale.w(20) : 0
                anchors.verticalCenter: parent.verticalCenter

                DesignText {
                    objectName: "anonymGreeting"
                    width: parent.width
                    visible: text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textStyle: Design.styles.medium
                    color: root.textColor
                    text: anonymModel.greeting
                }

                Item {
                    width: 1
                    height: DisplayScale.h(20)
                    visible: anonymModel.greeting !== "" && anonymModel.invitation !== ""
                }

                DesignText {
                    objectName: "anonymInvitation"
                    width: parent.width
                    visible: anonymModel.invitation !== ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    textStyle: Design.styles.name
                    color: root.textColor
                    text: {
                        anonymModel.invitation
                        return anonymModel.styledInvitation(Design.colors.general, root.textColor)
                    }
                }
            }

            Loader {
                id: code
                objectName: "anonymCode"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                active: anonymModel.cardVisible && anonymModel.qrData !== ""
                sourceComponent: WidgetBarcode {
                    objectName: "anonymBarcode"
                    barcodeData: anonymModel.qrData
                    type: "qr"
                    size: Math.round(DisplayScale.f(168))
                }
            }
        }
    }
}
