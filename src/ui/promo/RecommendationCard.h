#pragma once
// What a recommended dish's card shows and how its measures follow from its width: the texts
// (name with unbreakable prices, size, price from exact decimals), the card's proportions and
// the box of its name, and the one font size that all names of a bar share (each name shrinks
// in steps of 1 from 12 a, at most 40, down to 10 until it fits two lines; the bar takes the
// smallest).

#include <QFont>
#include <QSizeF>
#include <QString>
#include <vector>

namespace vitrel::app::models {
class Recommendation;
}

namespace vitrel::ui::promo {

struct RecommendationTexts {
    /// The name with unbreakable blanks inside prices, upper-cased when asked.
    QString name;
    /// "350 г", "0.50", " мл" (a unit without a weight), or empty.
    QString size;
    /// "1 290".
    QString price;
    /// "₽".
    QString currency;

    bool operator==(const RecommendationTexts&) const = default;

    static RecommendationTexts of(const app::models::Recommendation& dish, bool upperCase);
};

/// The measures of a card of width W (a = W / 176).
struct RecommendationMetrics {
    qreal width = 0;
    qreal height = 0;
    qreal unit = 0;         ///< a
    qreal imageHeight = 0;  ///< 135 a
    qreal inset =
        0;  ///< 40 single (less on a card under 427 wide), else 16 a (left, right, bottom)
    qreal topGap = 0;    ///< as the inset
    qreal priceRow = 0;  ///< height of the size and price row
    qreal tailGap = 0;   ///< 14 single (less under 427 wide), else 0
    QSizeF nameBox;      ///< what the name may fill

    /// fontFactor scales the size and price row's text.
    static RecommendationMetrics of(qreal width, bool single, qreal fontFactor);
};

/// The card sizes on a page whose content box is `box`: a single card (427 : 548) as large as
/// fits, and the cards of a larger group in boxes of half the box less 10 h / 10 v.
struct RecommendationPageLayout {
    qreal singleWidth = 0;
    qreal quadWidth = 0;

    static RecommendationPageLayout of(QSizeF box, qreal gapH, qreal gapV);
};

/// The largest whole size from `start` (capped at 40) down to 10 at which the text, broken
/// between words, takes at most 2 lines within the box; 10 when none fits (the text then ends
/// in an ellipsis).
qreal fitDishNameSize(const QString& text, const QFont& font, qreal lineHeight, QSizeF box,
                      qreal start);

/// The one size of a bar's names: the smallest of every name's own size.
qreal groupDishNameSize(const std::vector<QString>& names, const QFont& font, qreal lineHeight,
                        QSizeF box, qreal start);

}  // namespace vitrel::ui::promo
