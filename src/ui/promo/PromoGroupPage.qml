import QtQuick
import Vitrel.Ui

// One to four recommendation cards on a page: a single card centred; otherwise rows of two from
// the bottom up (cards 1 and 2 lowest, 3 and 4 above, 10 v apart), each row centred with 10 h
// between its cards. A lone row stands where the upper row would be.
Item {
    id: root

    property var cards: []
    property WidgetPromoBarModel bar

    readonly property real cardWidth: root.bar ? root.bar.quadCardWidth : 0
    readonly property real cardHeight: root.cardWidth * 225 / 176
    readonly property real gapH: DisplayScale.w(10)
    readonly property real gapV: DisplayScale.h(10)
    readonly property real rowLeft: (root.width - 2 * root.cardWidth - root.gapH) / 2

    WidgetRecommendation {
        visible: root.cards.length === 1
        anchors.centerIn: parent
        width: root.bar ? root.bar.singleCardWidth : 0
        single: true
        dish: root.cards.length === 1 ? root.cards[0] : ({})
        nameFontSize: root.bar ? root.bar.nameFontSize : 10
    }

    Repeater {
        model: root.cards.length > 1 ? root.cards : []

        WidgetRecommendation {
            id: card
            required property var modelData
            required property int index
            // Row 0 is the lowest; with a single row it takes the upper place.
            readonly property int row: root.cards.length > 2 ? Math.floor(card.index / 2) : 1
            x: root.rowLeft + (card.index % 2) * (root.cardWidth + root.gapH)
            y: root.height - (card.row + 1) * root.cardHeight - card.row * root.gapV
            width: root.cardWidth
            dish: card.modelData
            nameFontSize: root.bar ? root.bar.nameFontSize : 10
        }
    }
}
