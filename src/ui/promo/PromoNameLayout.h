#pragma once
// Laying out a promotion's name: the font size that fits the box (bisection over whole sizes
// between half the base size and the base size), the lines, and the highlight boxes painted
// behind the words marked with a colour. Pure text layout, no scene: the name item draws what
// this computes, and the tests check it as tables.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/models/TextItem.h"

class QTextLayout;

namespace vitrel::ui::promo {

/// The base style of a name: font (its pixel size is replaced by the size being tried), the
/// size from the design, the line height as a multiple of the size (none: the font's own),
/// alignment and whether the family has tall line boxes (the highlights then sit lower).
struct PromoNameStyle {
    QFont font;
    qreal size = 14;
    std::optional<qreal> lineHeight;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::white;
};

/// One piece of the name in one colour; `kind` is the run's kind (colour kinds get a box).
struct PromoNameSpan {
    QString text;
    app::models::TextItemType kind = app::models::TextItemType::text;
    QColor color = Qt::white;
};

struct PromoNameHighlight {
    QRectF rect;
    app::models::TextItemType kind = app::models::TextItemType::text;
};

/// A laid-out name: keep it alive while drawing.
class PromoNameLayout {
public:
    PromoNameLayout(const std::vector<PromoNameSpan>& spans, const PromoNameStyle& style,
                    qreal size, qreal maxWidth, int lineLimit);
    ~PromoNameLayout();
    PromoNameLayout(const PromoNameLayout&) = delete;
    PromoNameLayout& operator=(const PromoNameLayout&) = delete;

    /// Lines laid out (all of them, also beyond the limit).
    int lineCount() const;
    /// Height of the lines within the limit.
    qreal height() const;
    /// Widest line.
    qreal widestLine() const;
    /// Fits: no more lines than the limit, no higher than maxHeight, no line wider than the
    /// width given.
    bool fits(qreal maxHeight) const;
    /// The characters shown, as laid out (upper-cased where the spans are).
    const QString& plainText() const { return m_text; }

    /// Boxes behind each run of a colour kind, at the run's own place in the name (the same
    /// words earlier in the name get none); one box per line it covers, widened by 6 on each
    /// side, with corner offsets dy/dh for fonts with tall line boxes.
    std::vector<PromoNameHighlight> highlights(bool tallLineBoxes) const;

    /// Draws the lines within the limit at the origin.
    void draw(class QPainter* painter) const;

private:
    /// Where each span stands in the laid-out text.
    struct Run {
        int start = 0;
        int length = 0;
        app::models::TextItemType kind = app::models::TextItemType::text;
    };

    QString m_text;
    std::vector<Run> m_runs;
    qreal m_maxWidth;
    int m_lineLimit;
    qreal m_lineHeight;
    std::unique_ptr<QTextLayout> m_layout;
};

/// Families whose line boxes are taller than the glyphs ("Pragmatica", "Helsa Display"):
/// highlights are moved 11 down and made 18 shorter.
bool hasTallLineBoxes(const QString& family);

/// The size to draw the name with: the base size when it fits, else the largest whole size
/// between ⌊S/2⌋ and ⌈S⌉ that fits (found by bisection), else ⌊S/2⌋; times the text scale.
qreal calculatePromoNameSize(const std::vector<PromoNameSpan>& spans, const PromoNameStyle& style,
                             int lineLimit, QSizeF box, qreal textScale = 1.0);
/// Whether the name fits the box at that size.
bool checkPromoNameFits(const std::vector<PromoNameSpan>& spans, const PromoNameStyle& style,
                        qreal size, int lineLimit, QSizeF box);

/// The design role that paints a colour kind's highlight in a preset ("basic", "classic",
/// "modern"); none where the preset has no such role (the box is then transparent).
std::optional<std::string_view> highlightRole(app::models::TextItemType kind,
                                              std::string_view preset);

}  // namespace vitrel::ui::promo
