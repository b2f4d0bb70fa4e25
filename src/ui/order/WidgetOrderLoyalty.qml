import QtQuick
import Vitrel.Ui

// The loyalty block's cards: promotions applied and, when the order earns points, the points
// card beside it; a card is active (its brand colours) once its figure is above 0.
Item {
    id: root

    required property WidgetOrderModel model

    readonly property real gap: DisplayScale.w(10)
    readonly property int cards: root.model.bonusEarnEnabled ? 2 : 1
    readonly property real cardWidth: (width - DisplayScale.w(5) - (cards - 1) * gap) / cards
    readonly property bool promotionsActive: root.model.promotionsApplied > 0
    readonly property bool pointsActive: root.model.pointsEarned > 0

    WidgetOrderPromoCard {
        id: promotionsCard
        objectName: "promotionsCard"
        width: root.cardWidth
        height: root.height
        color: root.promotionsActive
               ? Design.pick(Design.colors.general, Design.colors.general, Design.colors.plain_1)
               : Design.pick(Design.colors.basic_2, Design.colors.superdark, Design.colors.dark_1)
        textColor: Design.readableOn(root.promotionsActive
                   ? Design.pick(Design.colors.basic_3, Design.colors.basic_3, Design.colors.basic_1)
                   : Design.pick(Design.colors.basic_1, Design.colors.basic_1, Design.colors.basic_3),
                   promotionsCard.color)
        caption: Design.trUpper("orderPromotions")
        DesignText {
            objectName: "promotionsFigure"
            textStyle: Design.pick(Design.styles.basic, Design.styles.title, Design.styles.basic)
            color: promotionsCard.textColor
            text: root.model.promotionsApplied
        }
    }

    WidgetOrderPromoCard {
        id: pointsCard
        objectName: "pointsCard"
        visible: root.model.bonusEarnEnabled
        x: root.cardWidth + root.gap
        width: root.cardWidth
        height: root.height
        color: root.pointsActive
               ? Design.pick(Design.colors.secondary, Design.colors.general, Design.colors.secondary)
               : Design.pick(Design.colors.basic_2, Design.colors.superdark, Design.colors.dark_1)
        textColor: {
            if (!root.pointsActive) return Design.readableOn(Design.colors.plain_1, pointsCard.color)
            if (Design.hasDesignColor("button_secondary_text_color"))
                return Design.designColor("button_secondary_text_color")
            return Design.readableOn(Design.pick(Design.colors.basic_3, Design.colors.dark_1,
                                                 Design.colors.secondary), pointsCard.color)
        }
        caption: Design.trUpper(root.model.hasClient ? "orderFutureBonuses"
                                                     : "orderFutureBonusesAnonym")
        WidgetAnimatedCounter {
            objectName: "pointsCounter"
            textStyle: Design.pick(Design.styles.basic, Design.styles.title, Design.styles.basic)
            color: pointsCard.textColor
            value: root.model.pointsEarned
            prefix: root.model.pointsEarned >= 1 ? "+ " : ""
        }
    }
}
