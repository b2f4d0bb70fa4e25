/*
 * Lays out a promotion's name with coloured spans and highlight boxes, fits its size to the item
 * and paints the result. A change of name, line limit, item size or design runs relayout, which
 * stores the style, spans, fitted size and highlights and requests a repaint. Paint works from
 * that stored state alone and decides nothing about style, so whatever alters the look has to pass
 * through relayout first.
 */
#include "ui/promo/WidgetPromoName.h"

#include <QPainter>

#include "app/branding/design/EventDesignUpdate.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/models/ToolsRichText.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/theme/DesignSource.h"

namespace vitrel::ui::promo {

using app::branding::ServiceMirvelDesign;
using support::registry::ServiceRegistry;

namespace {

// The same role is passed for all three arguments of the switch. A role without a colour becomes
// transparent, which paint skips for highlights.
QColor roleColor(const ServiceMirvelDesign& design, std::string_view role) {
    const auto argb = design.colorSwitch(role, role, role);
    return argb ? QColor::fromRgba(*argb) : QColor(Qt::transparent);
}

}  // namespace

WidgetPromoName::WidgetPromoName(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    auto& registry = ServiceRegistry::instance();
    // Without an event bus the item still works, but a design update no longer triggers a new
    // layout.
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        m_designSubscription =
            registry.get<support::events::ToolsEventBus>()
                ->listen<app::branding::EventDesignUpdate>(
                    [this](const app::branding::EventDesignUpdate&) { relayout(); });
    }
}

void WidgetPromoName::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    Q_EMIT nameChanged();
    relayout();
}

void WidgetPromoName::setLineLimit(int limit) {
    if (limit == m_lineLimit) return;
    m_lineLimit = limit;
    Q_EMIT lineLimitChanged();
    relayout();
}

void WidgetPromoName::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the layout, since the fit depends on the size and not on the position.
    if (newGeometry.size() != oldGeometry.size()) relayout();
}

PromoNameStyle WidgetPromoName::baseStyle(const ServiceMirvelDesign& design, const QString& name) {
    PromoNameStyle style;
    app::branding::TextStyle text;
    if (design.isClassic()) {
        text = design.textSwitch("title", "title", "title");
        style.color = roleColor(design, design.isLight() ? "basic_3" : "basic_2");
        style.alignment = Qt::AlignHCenter;
    } else if (design.isModern()) {
        text = design.textSwitch("basic", "basic", "basic");
        // Lowered before the font and the size are both derived from it, so the two agree: a
        // modern name of 9 characters with no size set gets 12 instead of 14. The length counts
        // UTF-16 units, spaces included.
        if (name.size() > 8) text.fontSize = text.fontSize.value_or(14) - 2;
        style.color = roleColor(design, "secondary");
        style.alignment = Qt::AlignHCenter;
    } else {
        text = design.textSwitch("basic", "basic", "basic");
        style.color = roleColor(design, design.isDark() ? "basic_3" : "plain_1");
        style.alignment = Qt::AlignLeft;
    }
    style.font = theme::DesignSource::fontOf(text);
    style.size = text.fontSize.value_or(14);
    style.lineHeight = text.height;
    return style;
}

std::vector<PromoNameSpan> WidgetPromoName::spansOf(const ServiceMirvelDesign& design,
                                                    const QString& name, int lineLimit,
                                                    const QColor& base) {
    const auto runs = app::models::ToolsRichText::splitPromotionName(name.toStdString(), lineLimit);
    const auto spans = app::models::ToolsRichText::buildSpans(
        runs, base.rgba(), design.designConfig().isDefaultUpperCase(),
        [&design](std::string_view, std::string_view, std::string_view) {
            return design.colorSwitch("general", "general", "general").value_or(0xFFFFFFFFu);
        });
    std::vector<PromoNameSpan> out;
    out.reserve(spans.size());
    for (const auto& span : spans)
        out.push_back({QString::fromStdString(span.text), span.type, QColor::fromRgba(span.color)});
    return out;
}

void WidgetPromoName::relayout() {
    auto& registry = ServiceRegistry::instance();
    // Cleared before the checks, so a missing design or an empty box leaves a blank item instead
    // of the previous name. The signal and the repaint below follow in that case too.
    m_highlights.clear();
    m_highlightColors.clear();
    m_spans.clear();
    m_lineCount = 0;
    m_contentHeight = 0;
    const QSizeF box = this->box();
    if (registry.isRegistered<ServiceMirvelDesign>() && box.width() > 0 && box.height() > 0) {
        const auto design = registry.get<ServiceMirvelDesign>();
        // The order matters: the spans take their base colour from the style, the fitted size
        // needs both, and the layout needs all three.
        m_style = baseStyle(*design, m_name);
        m_spans = spansOf(*design, m_name, m_lineLimit, m_style.color);
        m_tall = hasTallLineBoxes(m_style.font.family());
        m_fittedSize = calculatePromoNameSize(m_spans, m_style, m_lineLimit, box);
        const PromoNameLayout layout(m_spans, m_style, m_fittedSize, box.width(), m_lineLimit);
        // Text that runs over even at the fitted size is reported no larger than the line limit
        // and the box allow.
        m_lineCount = std::min(layout.lineCount(), m_lineLimit);
        m_contentHeight = std::min(layout.height(), box.height());
        m_highlights = layout.highlights(m_tall);
        const std::string preset = design->isClassic()  ? "classic"
                                   : design->isModern() ? "modern"
                                                        : "basic";
        for (const auto& box : m_highlights) {
            const auto role = highlightRole(box.kind, preset);
            // A colour is added even for a box without a role, because paint pairs the two lists
            // by index.
            m_highlightColors.push_back(role ? roleColor(*design, *role) : QColor(Qt::transparent));
        }
    }
    Q_EMIT laidOut();
    update();
}

void WidgetPromoName::paint(QPainter* painter) {
    if (m_spans.empty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The shift applies to highlights and text alike, so they stay aligned.
    painter->translate(kOverhang, kOverhang);
    // Highlights go first so that the text lies on top of them.
    for (std::size_t i = 0; i < m_highlights.size(); ++i) {
        if (m_highlightColors[i].alpha() == 0) continue;
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_highlightColors[i]);
        painter->drawRoundedRect(m_highlights[i].rect, 4, 4);
    }
    // Built again from the same spans, style, size and limit that relayout used, so the lines fall
    // where the stored highlights expect them. Changing an argument in one place calls for the
    // same change in the other.
    const PromoNameLayout layout(m_spans, m_style, m_fittedSize, box().width(), m_lineLimit);
    layout.draw(painter);
}

}  // namespace vitrel::ui::promo
