/*
 * Fills the colour and text-style roles from the design service and picks text colours that stand
 * out from a background. Both role classes work alike: names() fixes the order, refresh() builds a
 * whole new list in that order, swaps it in and emits changed() if it differs, and the getters
 * read by fixed index. Until the first refresh() the slots hold default values. TextStyleValue's
 * modifiers each return an altered copy, so a role held in the list isn't touched by them.
 */
#include "ui/theme/DesignTokens.h"

#include <algorithm>
#include <cmath>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "ui/theme/DesignSource.h"

namespace vitrel::ui::theme {

TextStyleValue TextStyleValue::withColor(const QColor& c) const {
    TextStyleValue copy = *this;
    copy.color = c;
    return copy;
}

TextStyleValue TextStyleValue::withWeight(int w) const {
    TextStyleValue copy = *this;
    // Stored after clamping, so `weight` and the font agree: 1200 becomes 1000 in both.
    copy.weight = std::clamp(w, 1, 1000);
    copy.font.setWeight(static_cast<QFont::Weight>(copy.weight));
    return copy;
}

TextStyleValue TextStyleValue::withWidth(int width) const {
    TextStyleValue copy = *this;
    copy.font.setStretch(std::clamp(width, 1, 4000));
    return copy;
}

TextStyleValue TextStyleValue::scaled(qreal factor) const {
    TextStyleValue copy = *this;
    copy.size = size * factor;
    // Rounded from the fractional size, so repeated scaling doesn't pile up rounding: 14 × 1.25
    // gives 17.5 (font 18), and × 0.8 then gives 14 again. The floor of 1 is there because QFont
    // refuses a pixel size of 0 or less.
    copy.font.setPixelSize(std::max(1, qRound(copy.size)));
    return copy;
}

TextStyleValue TextStyleValue::withLineHeight(qreal height) const {
    TextStyleValue copy = *this;
    copy.lineHeight = height;
    return copy;
}

TextStyleValue TextStyleValue::from(const app::branding::TextStyle& style, bool caps) {
    TextStyleValue value;
    value.font = DesignSource::fontOf(style);
    value.size = style.fontSize.value_or(14.0);
    value.lineHeight = style.height.value_or(1.0);
    value.letterSpacing = style.letterSpacing.value_or(0.0);
    // Read back from the finished font rather than from `style`, so the two can't disagree.
    value.weight = value.font.weight();
    value.caps = caps;
    return value;
}

ColorRoles::ColorRoles(QObject* parent) : QObject(parent), m_values(names().size()) {}

const std::vector<QString>& ColorRoles::names() {
    // The order is tied to the getters' indices in the header: basic_3 is fifth here and reads
    // m_values[4]. A name inserted midway shifts the roles after it.
    static const std::vector<QString> all = {
        QStringLiteral("plain_1"),      QStringLiteral("plain_2"),    QStringLiteral("basic_1"),
        QStringLiteral("basic_2"),      QStringLiteral("basic_3"),    QStringLiteral("dark_1"),
        QStringLiteral("dark_2"),       QStringLiteral("superdark"),  QStringLiteral("light"),
        QStringLiteral("general"),      QStringLiteral("general_v2"), QStringLiteral("secondary"),
        QStringLiteral("secondary_v2"), QStringLiteral("tertiary"),   QStringLiteral("green"),
        QStringLiteral("error"),        QStringLiteral("success"),    QStringLiteral("hint"),
        QStringLiteral("process")};
    return all;
}

void ColorRoles::refresh(const app::branding::ServiceMirvelDesign& design) {
    std::vector<QColor> next;
    next.reserve(names().size());
    for (const auto& name : names()) {
        const std::string key = name.toStdString();
        const auto argb = design.colorSwitch(key, key, key);
        // fromRgba keeps the alpha byte, which QColor's QRgb constructor drops. An absent role
        // still takes a slot, or later roles would move down one index.
        next.push_back(argb ? QColor::fromRgba(*argb) : QColor(Qt::transparent));
    }
    if (next == m_values) return;
    // Swapped in before the signal, so bindings that re-read on changed() get the new colours.
    m_values = std::move(next);
    Q_EMIT changed();
}

QColor ColorRoles::role(const QString& name) const {
    const auto& all = names();
    const auto it = std::find(all.begin(), all.end(), name);
    return it == all.end() ? QColor(Qt::transparent) : m_values[std::size_t(it - all.begin())];
}

namespace {

qreal relativeLuminance(const QColor& c) {
    const auto channel = [](qreal v) {
        // Undoes the sRGB curve, as the weights below apply to linear light. They add up to 1, so
        // black gives 0 and white 1.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

}  // namespace

qreal ColorRoles::contrastRatio(const QColor& a, const QColor& b) {
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    // Lighter over darker, so argument order doesn't matter. Black and white give 1.05 / 0.05 =
    // 21; the 0.05 also keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ColorRoles::readableOn(const QColor& text, const QColor& background, const QColor& inkA,
                              const QColor& inkB) {
    if (!text.isValid() || !background.isValid()) return text;
    if (contrastRatio(text, background) >= kMinContrast) return text;
    // Yellow on white reaches only about 1.07, so an ink replaces it. The better ink is returned
    // even if it too is below kMinContrast; a tie goes to inkA.
    return contrastRatio(inkA, background) >= contrastRatio(inkB, background) ? inkA : inkB;
}

QColor ColorRoles::readableOn(const QColor& text, const QColor& background) const {
    return readableOn(text, background, basic_1(), basic_3());
}

QColor ColorRoles::firstReadable(const QColor& background, const QList<QColor>& candidates) {
    // Alpha must be tested apart, since contrastRatio ignores it: an absent role is transparent
    // black and would otherwise pass as black on a light background.
    for (const QColor& c : candidates)
        if (c.isValid() && c.alpha() > 0 && contrastRatio(c, background) >= kMinContrast) return c;
    const QColor black(Qt::black), white(Qt::white);
    // The two ratios multiply to 21, so the larger is at least about 4.58 and this fallback clears
    // kMinContrast.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

QColor ColorRoles::readableAmong(const QColor& background, const QVariantList& candidates) const {
    QList<QColor> colours;
    // An entry that doesn't convert becomes an invalid colour, which firstReadable skips.
    for (const QVariant& c : candidates) colours << c.value<QColor>();
    return firstReadable(background, colours);
}

bool ColorRoles::isDark(const QColor& background) const {
    // Amounts to a luminance below 0.1: pure blue (0.0722, ratio 2.44) is dark, pure red (0.2126,
    // ratio 5.25) isn't.
    return contrastRatio(QColor(Qt::black), background) < kMinContrast;
}

TextRoles::TextRoles(QObject* parent) : QObject(parent), m_values(names().size()) {}

const std::vector<QString>& TextRoles::names() {
    // Same index rule as the colour names: titleStyle() reads m_values[7], the last entry.
    static const std::vector<QString> all = {QStringLiteral("small"),     QStringLiteral("small_2"),
                                             QStringLiteral("g_small_2"), QStringLiteral("medium"),
                                             QStringLiteral("name"),      QStringLiteral("basic"),
                                             QStringLiteral("big"),       QStringLiteral("title")};
    return all;
}

void TextRoles::refresh(const app::branding::ServiceMirvelDesign& design) {
    const bool caps = design.designConfig().isDefaultUpperCase();
    std::vector<TextStyleValue> next;
    next.reserve(names().size());
    for (const auto& name : names()) {
        const std::string key = name.toStdString();
        next.push_back(TextStyleValue::from(design.textSwitch(key, key, key), caps));
    }
    if (next == m_values) return;
    m_values = std::move(next);
    Q_EMIT changed();
}

TextStyleValue TextRoles::role(const QString& name) const {
    const auto& all = names();
    const auto it = std::find(all.begin(), all.end(), name);
    // An unknown name gives the default style, whose caps is true whatever the design's flag says.
    return it == all.end() ? TextStyleValue() : m_values[std::size_t(it - all.begin())];
}

}  // namespace vitrel::ui::theme
