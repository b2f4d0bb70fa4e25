#pragma once
// A promotion's name as drawn on its page: split into styled runs (promotion code, colour
// marks), upper-cased if the design asks, in the base style of the preset, shrunk until it fits
// the item within its line limit, with rounded highlight boxes in the marked colours behind the
// marked words. Redrawn on design updates and size changes only.

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>
#include <QString>
#include <vector>

#include "support/events/ToolsEventBus.h"
#include "ui/promo/PromoNameLayout.h"

namespace vitrel::app::branding {
class ServiceMirvelDesign;
}

namespace vitrel::ui::promo {

class WidgetPromoName : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// The promotion's name with its markup.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// At most this many lines (3 basic and classic, 2 modern).
    Q_PROPERTY(int lineLimit READ lineLimit WRITE setLineLimit NOTIFY lineLimitChanged)
    /// The font size chosen for the current box.
    Q_PROPERTY(qreal fittedSize READ fittedSize NOTIFY laidOut)
    /// Highlight boxes drawn.
    Q_PROPERTY(int highlightCount READ highlightCount NOTIFY laidOut)
    /// Lines drawn.
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)
    /// Height of the lines drawn (at most the box's).
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY laidOut)
    /// Room on every side of the name's box where highlight boxes may reach: place the item
    /// that much bigger than the box.
    Q_PROPERTY(qreal overhang READ overhang CONSTANT)

public:
    explicit WidgetPromoName(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    int lineLimit() const { return m_lineLimit; }
    void setLineLimit(int limit);
    qreal fittedSize() const { return m_fittedSize; }
    int highlightCount() const { return int(m_highlights.size()); }
    int lineCount() const { return m_lineCount; }
    qreal contentHeight() const { return m_contentHeight; }
    static constexpr qreal kOverhang = 12;
    qreal overhang() const { return kOverhang; }
    /// The box the name is fitted into.
    QSizeF box() const {
        return {std::max(0.0, width() - 2 * kOverhang), std::max(0.0, height() - 2 * kOverhang)};
    }
    /// The boxes of the last layout, relative to the name's box.
    const std::vector<PromoNameHighlight>& highlights() const { return m_highlights; }

    /// The base style of a name in the active preset: basic role "basic" (basic_3 on dark,
    /// else plain_1), left-aligned; classic role "title" (basic_3 on light, else basic_2);
    /// modern role "basic" two smaller when the raw name is longer than 8 characters, secondary.
    static PromoNameStyle baseStyle(const app::branding::ServiceMirvelDesign& design,
                                    const QString& name);
    /// The spans of a name in a style, upper-cased when the design asks for it.
    static std::vector<PromoNameSpan> spansOf(const app::branding::ServiceMirvelDesign& design,
                                              const QString& name, int lineLimit,
                                              const QColor& base);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void nameChanged();
    void lineLimitChanged();
    void laidOut();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void relayout();

    QString m_name;
    int m_lineLimit = 3;
    qreal m_fittedSize = 0;
    int m_lineCount = 0;
    qreal m_contentHeight = 0;
    std::vector<PromoNameSpan> m_spans;
    PromoNameStyle m_style;
    std::vector<PromoNameHighlight> m_highlights;
    std::vector<QColor> m_highlightColors;
    bool m_tall = false;
    support::events::EventSubscription m_designSubscription;
};

}  // namespace vitrel::ui::promo
