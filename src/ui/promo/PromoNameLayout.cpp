/*
 * Breaks a name made of coloured spans into lines of equal height, and derives its measurements,
 * highlight boxes and painting from that one layout. The constructor does all the line breaking,
 * and the other methods only read the result. Run positions index m_text and the laid-out text
 * alike, so both must keep the same length. The size search builds a temporary layout for each
 * size it tries and returns only a number, so drawing needs a layout constructed with the chosen
 * size.
 */
#include "ui/promo/PromoNameLayout.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace vitrel::ui::promo {

using app::models::TextItemType;

// The line limit does not stop the line breaking: lines beyond it are created too, which lets
// fits() detect the excess. A limit of 0 or less means no limit.
PromoNameLayout::PromoNameLayout(const std::vector<PromoNameSpan>& spans,
                                 const PromoNameStyle& style, qreal size, qreal maxWidth,
                                 int lineLimit)
    : m_maxWidth(maxWidth), m_lineLimit(lineLimit) {
    QList<QTextLayout::FormatRange> formats;
    for (const auto& span : spans) {
        QTextLayout::FormatRange range;
        // Read before the span is appended, so it is the span's offset in the joined text: "Big "
        // and "deal" give start 0, length 4 and start 4, length 4.
        range.start = int(m_text.size());
        range.length = int(span.text.size());
        range.format.setForeground(span.color);
        formats << range;
        m_runs.push_back({range.start, range.length, span.kind});
        m_text += span.text;
    }
    // A line break of the name is a forced break of the layout (same length, so positions hold).
    QString laid = m_text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QFont font = style.font;
    // Pixel sizes are whole and must be above 0: 13.6 becomes 14, and 0.3 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    m_layout = std::make_unique<QTextLayout>(laid, font);
    QTextOption option(style.alignment);
    // A word too long for a line of its own is broken inside rather than left to overflow.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setFormats(formats);
    // Keeps the shaped text after endLayout(), so that later cursor queries and drawing need not
    // shape it again.
    m_layout->setCacheEnabled(true);

    const QFontMetricsF metrics(font);
    // The multiple applies to the rounded pixel size: 1.5 at a requested 13.6 gives 1.5 * 14 = 21.
    m_lineHeight = style.lineHeight ? *style.lineHeight * font.pixelSize() : metrics.height();
    m_layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid()) break;
        // The width comes first because it fills the line with text; line.height() below depends
        // on that.
        line.setLineWidth(maxWidth);
        // The extra height of a line is shared above and below the glyphs.
        line.setPosition(QPointF(0, y + (m_lineHeight - line.height()) / 2));
        // Advances by the fixed height, not the line's own, so line i occupies the band from i *
        // m_lineHeight that highlights() relies on.
        y += m_lineHeight;
    }
    m_layout->endLayout();
}

PromoNameLayout::~PromoNameLayout() = default;

int PromoNameLayout::lineCount() const {
    return m_layout->lineCount();
}

// Five lines of height 16 with a limit of 3 give 48; without a limit they give 80.
qreal PromoNameLayout::height() const {
    return m_lineHeight *
           std::min(m_layout->lineCount(), m_lineLimit > 0 ? m_lineLimit : m_layout->lineCount());
}

qreal PromoNameLayout::widestLine() const {
    qreal widest = 0;
    for (int i = 0; i < m_layout->lineCount(); ++i)
        widest = std::max(widest, m_layout->lineAt(i).naturalTextWidth());
    return widest;
}

// The limit is compared with the full line count, not the count shown. The 0.01 allowances keep
// floating-point rounding from rejecting a name that fills the box exactly.
bool PromoNameLayout::fits(qreal maxHeight) const {
    if (m_lineLimit > 0 && m_layout->lineCount() > m_lineLimit) return false;
    return m_lineHeight * m_layout->lineCount() <= maxHeight + 0.01 &&
           widestLine() <= m_maxWidth + 0.01;
}

std::vector<PromoNameHighlight> PromoNameLayout::highlights(bool tallLineBoxes) const {
    std::vector<PromoNameHighlight> out;
    // With tall line boxes the top moves down by 11 and the height shrinks by 18, so the bottom
    // edge rises by 7.
    const qreal dy = tallLineBoxes ? 11 : 0;
    const qreal dh = tallLineBoxes ? -18 : 0;
    const int shown =
        m_lineLimit > 0 ? std::min(m_lineLimit, m_layout->lineCount()) : m_layout->lineCount();
    // Each marked run is boxed where it stands in the name, not where its words first occur.
    for (const auto& run : m_runs) {
        if (!app::models::isColor(run.kind) || run.length == 0) continue;
        const int start = run.start;
        const int end = start + run.length;
        for (int i = 0; i < shown; ++i) {
            const QTextLine line = m_layout->lineAt(i);
            // Cuts the run to this line: a run over 5 to 20 gives 5 to 12 on a line holding 0 to
            // 12, and 12 to 20 on the next.
            const int from = std::max(start, line.textStart());
            int to = std::min(end, line.textStart() + line.textLength());
            // A break or trailing blank at the end of the line is no part of the box.
            while (to > from && m_text.at(to - 1).isSpace()) --to;
            // The run misses this line or has only blanks on it.
            if (to <= from) continue;
            const qreal left = line.cursorToX(from);
            // In right-to-left text the end can lie left of the start, hence the min and abs in
            // the box.
            const qreal right = line.cursorToX(to);
            // The line's box; when the line height is below the font's own, the glyphs stand
            // out of it, and the box covers them instead.
            const qreal top = std::min(i * m_lineHeight, line.y());
            // With a line height of 10 and a font line of 16, the first line sits at y = -3, so
            // the box spans -3 to 13 instead of 0 to 10.
            const qreal bottom = std::max((i + 1) * m_lineHeight, line.y() + line.height());
            QRectF box(std::min(left, right) - 6, top + dy, std::abs(right - left) + 12,
                       bottom - top + dh);
            out.push_back({box, run.kind});
        }
    }
    return out;
}

void PromoNameLayout::draw(QPainter* painter) const {
    const int shown =
        m_lineLimit > 0 ? std::min(m_lineLimit, m_layout->lineCount()) : m_layout->lineCount();
    // The lines carry their own positions from the constructor, so no offset is added here.
    for (int i = 0; i < shown; ++i) m_layout->lineAt(i).draw(painter, QPointF(0, 0));
}

bool hasTallLineBoxes(const QString& family) {
    return family == QLatin1String("Pragmatica") || family == QLatin1String("Helsa Display");
}

bool checkPromoNameFits(const std::vector<PromoNameSpan>& spans, const PromoNameStyle& style,
                        qreal size, int lineLimit, QSizeF box) {
    const PromoNameLayout layout(spans, style, size, box.width(), lineLimit);
    return layout.fits(box.height());
}

// The bisection relies on every size below a fitting one fitting too. For a base of 15 that fails,
// it searches 7 to 15: if 11 is the largest that fits, it tries 11 (fits), 13 and 12 (both fail),
// and returns 11 times the scale.
qreal calculatePromoNameSize(const std::vector<PromoNameSpan>& spans, const PromoNameStyle& style,
                             int lineLimit, QSizeF box, qreal textScale) {
    const qreal base = style.size;
    // The scale is applied after the fit, so the box is compared with the unscaled text.
    if (checkPromoNameFits(spans, style, base, lineLimit, box)) return base * textScale;
    int low = int(std::floor(base / 2));
    int high = int(std::ceil(base));
    std::optional<int> best;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (checkPromoNameFits(spans, style, middle, lineLimit, box)) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // best is empty when no size tried fits. The lower bound is then used although the name
    // overflows the box.
    return qreal(best.value_or(int(std::floor(base / 2)))) * textScale;
}

std::optional<std::string_view> highlightRole(TextItemType kind, std::string_view preset) {
    // Any preset other than "classic" and "modern", an unknown one included, counts as basic.
    const bool basic = preset != "classic" && preset != "modern";
    const bool classic = preset == "classic";
    const bool modern = preset == "modern";
    switch (kind) {
        case TextItemType::plain_1:
            return "plain_1";
        case TextItemType::plain_2:
            return basic ? std::optional<std::string_view>("plain_2") : std::nullopt;
        case TextItemType::basic_1:
            return "basic_1";
        case TextItemType::basic_2:
            return "basic_2";
        case TextItemType::basic_3:
            return "basic_3";
        case TextItemType::dark_1:
            return "dark_1";
        case TextItemType::dark_2:
            return classic ? std::optional<std::string_view>("dark_2") : std::nullopt;
        case TextItemType::superdark:
            return modern ? std::nullopt : std::optional<std::string_view>("superdark");
        case TextItemType::light:
            return basic ? std::optional<std::string_view>("light") : std::nullopt;
        case TextItemType::general:
            return "general";
        case TextItemType::generalV2:
            return basic ? std::optional<std::string_view>("general_v2") : std::nullopt;
        case TextItemType::secondary:
            return "secondary";
        case TextItemType::secondaryV2:
            return basic ? std::optional<std::string_view>("secondary_v2") : std::nullopt;
        case TextItemType::tertiary:
            // The reverse of the basic-only roles: classic and modern have this one, basic does
            // not.
            return basic ? std::nullopt : std::optional<std::string_view>("tertiary");
        case TextItemType::green:
            return classic ? std::nullopt : std::optional<std::string_view>("green");
        case TextItemType::error:
            return "error";
        case TextItemType::success:
            return "success";
        case TextItemType::hint:
            return classic ? std::optional<std::string_view>("hint") : std::nullopt;
        // Kinds without a case above have no role in any preset.
        default:
            return std::nullopt;
    }
}

}  // namespace vitrel::ui::promo
