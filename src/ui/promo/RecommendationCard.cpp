/*
 * Turns a dish into display strings and a card width into measures, then finds a name size by
 * trial layout. The page layout yields a card width, the metrics turn it into a name box, and the
 * fitting functions try whole pixel sizes against that box. Nothing is remembered between calls,
 * so a caller repeats the chain when a width, the font factor or a name changes.
 */
#include "ui/promo/RecommendationCard.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/models/Recommendation.h"
#include "app/models/ToolsRichText.h"
#include "support/format/Decimal.h"
#include "support/format/ToolsMapper.h"

namespace vitrel::ui::promo {

using support::format::ToolsMapper;

RecommendationTexts RecommendationTexts::of(const app::models::Recommendation& dish,
                                            bool upperCase) {
    RecommendationTexts t;
    t.name = QString::fromStdString(app::models::ToolsRichText::prepareDishName(dish.name()));
    if (upperCase) t.name = t.name.toUpper();
    if (dish.weight() > support::format::Decimal())
        t.size = QString::fromStdString(ToolsMapper::roundPrice_optionalDot(dish.weight()));
    if (!dish.weightType().empty())
        t.size += QLatin1Char(' ') + QString::fromStdString(dish.weightType());
    t.price = QString::fromStdString(ToolsMapper::roundPrice_optionalDot(dish.price()));
    t.currency = QStringLiteral("₽");
    if (upperCase) t.currency = t.currency.toUpper();
    return t;
}

RecommendationMetrics RecommendationMetrics::of(qreal width, bool single, qreal fontFactor) {
    RecommendationMetrics m;
    m.width = std::max<qreal>(0, width);
    m.unit = m.width / 176;
    m.height = single ? m.width * 548 / 427 : m.width * 225 / 176;
    m.imageHeight = 135 * m.unit;
    // A single card's fixed gaps are for its full size (427 wide); a smaller one shrinks them
    // with it, or they would leave its name no room.
    const qreal fixed = single ? std::min<qreal>(1, m.width / 427) : 0;
    m.inset = single ? 40 * fixed : 16 * m.unit;
    m.topGap = single ? 40 * fixed : 16 * m.unit;
    m.priceRow = std::ceil(12 * m.unit * fontFactor * 7 / 6);
    m.tailGap = single ? 14 * fixed : 0;
    // The name gets what the other rows leave. A grouped card 176 wide with font factor 1 is 225
    // high, and 225 - 135 - 16 - 10 - 14 - 0 - 16 leaves 34. A large font factor can push this
    // below zero, which the clamp below turns into an empty box.
    const qreal nameHeight =
        m.height - m.imageHeight - m.topGap - 10 - m.priceRow - m.tailGap - m.inset;
    m.nameBox = QSizeF(std::max<qreal>(0, m.width - 2 * m.inset), std::max<qreal>(0, nameHeight));
    return m;
}

RecommendationPageLayout RecommendationPageLayout::of(QSizeF box, qreal gapH, qreal gapV) {
    RecommendationPageLayout l;
    l.singleWidth = std::max<qreal>(0, std::min(box.width(), box.height() * 427 / 548));
    const qreal cellW = (box.width() - gapH) / 2;
    const qreal cellH = (box.height() - gapV) / 2;
    // The tighter side decides: a box of 344 by 324 with gaps of 10 gives cells of 167 by 157,
    // whose height allows a width of about 122.8. A box smaller than its gaps gives 0 instead of a
    // negative width.
    l.quadWidth = std::max<qreal>(0, std::min(cellW, cellH * 176 / 225));
    return l;
}

namespace {

bool nameFits(const QString& text, QFont font, qreal lineHeight, QSizeF box, int size) {
    font.setPixelSize(size);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    bool fits = true;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        ++lines;
        // Lines break between words alone, so a word wider than the box stays whole and is caught
        // here; the 0.01 absorbs rounding.
        if (line.naturalTextWidth() > box.width() + 0.01) fits = false;
    }
    layout.endLayout();
    const qreal height = lines * std::ceil(size * lineHeight);
    return fits && lines <= 2 && height <= box.height() + 0.01;
}

}  // namespace

qreal fitDishNameSize(const QString& text, const QFont& font, qreal lineHeight, QSizeF box,
                      qreal start) {
    const int first = int(std::floor(std::min<qreal>(start, 40)));
    // Size 10 is returned untested: a start of 12.9 tries 12, then 11, and settles for 10.
    for (int size = first; size > 10; --size)
        if (nameFits(text, font, lineHeight, box, size)) return size;
    return 10;
}

qreal groupDishNameSize(const std::vector<QString>& names, const QFont& font, qreal lineHeight,
                        QSizeF box, qreal start) {
    qreal smallest = std::max<qreal>(10, std::floor(std::min<qreal>(start, 40)));
    for (const auto& name : names)
        smallest = std::min(smallest, fitDishNameSize(name, font, lineHeight, box, start));
    return smallest;
}

}  // namespace vitrel::ui::promo
