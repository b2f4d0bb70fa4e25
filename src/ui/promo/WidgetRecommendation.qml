import QtQuick
import Vitrel.Ui

// The card of one recommended dish: the picture at the top, then the name (in the bar's one
// name size), the portion size and the price. Every measure follows the card's width
// (a = width / 176); the background is the dish's own colour once its picture has been seen.
Rectangle {
    id: card
    objectName: "recommendationCard"

    readonly property WidgetRecommendationModel model: cardModel
    property var dish: ({})
    property bool single: false
    property real nameFontSize: 10
    /// What lies behind the card (its corners are rounded against it).
    property color backgroundBehind: Design.colors.basic_1

    readonly property real a: width / 176
    // A single card's fixed gaps shrink with a card under its full 427 width.
    readonly property real fixed: Math.min(1, card.width / 427)
    readonly property real inset: card.single ? 40 * card.fixed : 16 * card.a
    readonly property real priceSize: 12 * card.a * DisplayScale.f(1)
    readonly property bool hasPicture: (card.dish.imageUrl || "") !== ""
    // Follows the picture of the dish shown now: a card given another dish (the bar reuses its
    // cards) loses the placeholder as soon as the new picture loads.
    readonly property bool pictureFailed: !card.hasPicture || picture.status === Image.Error

    // The fonts follow design updates.
    function nameFont(size, revision) { return cardModel.nameFont(size) }
    function priceFont(size, revision) { return cardModel.priceFont(size) }

    height: card.width * (card.single ? 548 / 427 : 225 / 176)
    color: cardModel.backgroundColor
    clip: true

    WidgetRecommendationModel {
        id: cardModel
        imageUrl: card.dish.imageUrl || ""
    }

    Item {
        id: pictureBox
        width: parent.width
        height: 135 * card.a
        clip: true

        Image {
            id: picture
            objectName: "dishPicture"
            visible: status === Image.Ready
            anchors.centerIn: parent
            width: parent.width
            height: cardModel.coverImage ? parent.height
                    : implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
            fillMode: cardModel.coverImage ? Image.PreserveAspectCrop : Image.PreserveAspectFit
            asynchronous: true
            source: Pictures.source(card.dish.imageUrl || "")
        }

        // Made only while loading: its sweep would keep the window drawing frames.
        Loader {
            anchors.fill: parent
            active: picture.status === Image.Loading
            sourceComponent: WidgetShimmerPlaceholder {}
        }

        WidgetDishPlaceholder {
            objectName: "dishPlaceholder"
            anchors.centerIn: parent
            visible: card.pictureFailed
            placeholderWidth: card.width
            width: card.width
            height: parent.height
        }
    }

    Item {
        id: textArea
        anchors.top: pictureBox.bottom
        anchors.topMargin: card.inset
        anchors.left: parent.left
        anchors.leftMargin: card.inset
        anchors.right: parent.right
        anchors.rightMargin: card.inset
        anchors.bottom: parent.bottom
        anchors.bottomMargin: card.inset + (card.single ? 14 * card.fixed : 0)

        Text {
            textFormat: Text.PlainText
            objectName: "dishName"
            anchors.top: parent.top
            anchors.bottom: priceRow.top
            anchors.bottomMargin: 10
            width: parent.width
            font: card.nameFont(card.nameFontSize, Design.revision)
            color: cardModel.nameColor
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(card.nameFontSize * 7 / 6)
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: card.dish.name || ""
        }

        Item {
            id: priceRow
            anchors.bottom: parent.bottom
            width: parent.width
            height: Math.ceil(card.priceSize * 7 / 6)

            // The price is never cut: the size text takes what the price leaves and ends in
            // an ellipsis when a long unit does not fit.
            Text {
                id: sizeText
                textFormat: Text.PlainText
                objectName: "dishSize"
                visible: text !== "" && width > 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, parent.width - prices.width - 5))
                elide: Text.ElideRight
                font: card.priceFont(card.priceSize, Design.revision)
                color: cardModel.sizeColor
                text: card.dish.size || ""
            }

            Row {
                id: prices
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                layoutDirection: Qt.RightToLeft

                Text {
                    textFormat: Text.PlainText
                    font: card.priceFont(card.priceSize, Design.revision)
                    color: cardModel.currencyColor
                    text: " " + (card.dish.currency || "")
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "dishPrice"
                    font: card.priceFont(card.priceSize, Design.revision)
                    color: cardModel.priceColor
                    text: card.dish.price || ""
                }
            }
        }
    }

    PromoCorners {
        cornerRadius: cardModel.radius
        backgroundColor: card.backgroundBehind
    }
}
