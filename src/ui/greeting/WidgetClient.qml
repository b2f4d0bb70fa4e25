import QtQuick
import Vitrel.Ui

// The greeting card of the order's loyalty client: picture, greeting word and name, the point
// balance (when the programme earns points), and below a divider the greeting message or, with
// recommendations but no promotions, the heading above the recommendations.
Item {
    id: root

    readonly property WidgetClientModel model: clientModel
    readonly property color cardColor: Design.colors.plain_1
    // The design's roles, unless one cannot be read on the card (then the next readable role,
    // or black or white).
    readonly property color headerColor: Design.readableAmong(cardColor, [
        Design.pick(Design.colors.basic_3, Design.colors.basic_1, Design.colors.basic_3),
        Design.colors.basic_1, Design.colors.basic_3])
    readonly property color messageColor: Design.readableAmong(cardColor, [
        Design.pick(Design.colors.plain_2, Design.colors.plain_1, Design.colors.plain_1),
        Design.colors.basic_3, Design.colors.basic_1])

    implicitHeight: clientModel.cardVisible ? DisplayScale.h(clientModel.tall ? 208 : 100) : 0
    height: implicitHeight

    WidgetClientModel { id: clientModel }

    Rectangle {
        id: card
        objectName: "clientCard"
        anchors.fill: parent
        visible: clientModel.cardVisible
        radius: 10
        clip: true
        color: root.cardColor

        Item {
            anchors.fill: parent
            anchors.leftMargin: DisplayScale.w(20)
            anchors.rightMargin: DisplayScale.w(20)
            anchors.topMargin: DisplayScale.h(20)
            anchors.bottomMargin: DisplayScale.h(20)

            Item {
                id: header
                objectName: "clientHeader"
                width: parent.width
                height: Math.max(picture.height, names.height, points.visible ? points.height : 0)

                WidgetProfileImage {
                    id: picture
                    objectName: "clientPicture"
                    x: DisplayScale.w(5)
                    size: DisplayScale.f(50)
                    imageUrl: clientModel.imageUrl
                    surroundColor: card.color
                }

                Column {
                    id: names
                    x: picture.x + picture.width + DisplayScale.w(20)
                    width: (points.visible ? divider.x - DisplayScale.w(30) : header.width) - x
                    topPadding: DisplayScale.h(3)
                    spacing: DisplayScale.h(6)

                    DesignText {
                        objectName: "clientGreetingWord"
                        width: parent.width
                        textStyle: Design.styles.small
                        color: root.headerColor
                        text: clientModel.greetingWord
                    }
                    DesignText {
                        objectName: "clientName"
                        width: parent.width
                        textStyle: Design.styles.name
                        color: root.headerColor
                        // A narrow card draws the name smaller before it cuts it.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.max(8, Math.round(textStyle.font.pixelSize * 0.4))
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: clientModel.name
                    }
                }

                WidgetAppDivider {
                    id: divider
                    objectName: "clientPointsDivider"
                    vertical: true
                    visible: clientModel.showPoints
                    x: points.x - DisplayScale.w(30) - width
                    height: header.height
                }

                Column {
                    id: points
                    objectName: "clientPoints"
                    visible: clientModel.showPoints
                    x: header.width - width
                    // A large balance in a large style takes at most a third of the row: the value shrinks
                    // instead, and the name keeps its room.
                    width: Math.max(DisplayScale.w(100), pointsLabel.implicitWidth,
                                    Math.min(pointsValue.implicitWidth, header.width / 3))
                    topPadding: DisplayScale.h(3)
                    spacing: DisplayScale.h(6)

                    DesignText {
                        id: pointsLabel
                        objectName: "clientPointsLabel"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: Design.styles.small
                        color: root.headerColor
                        text: clientModel.pointsLabel
                    }
                    DesignText {
                        id: pointsValue
                        objectName: "clientPointsValue"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: Design.styles.name
                        color: root.headerColor
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.max(8, Math.round(textStyle.font.pixelSize * 0.4))
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: clientModel.pointsText
                    }
                }
            }

            Item {
                objectName: "clientMessagePart"
                visible: clientModel.message !== ""
                anchors.top: header.bottom
                anchors.topMargin: DisplayScale.h(20)
                anchors.bottom: parent.bottom
                width: parent.width

                WidgetAppDivider {
                    id: messageDivider
                    width: parent.width
                }

                DesignText {
                    objectName: "clientMessage"
                    anchors.top: messageDivider.bottom
                    anchors.topMargin: DisplayScale.h(20)
                    anchors.bottom: parent.bottom
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    textStyle: Design.styles.medium
                    color: root.messageColor
                    text: clientModel.message
                }
            }
        }
    }
}
