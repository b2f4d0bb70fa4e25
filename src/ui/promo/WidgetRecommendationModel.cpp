/*
 * Derives a recommendation card's colours, radius, picture fit and fonts from the active design
 * and the colour held for its dish picture. A design update, a new picture address or the loaded
 * event for the current picture each lead to refresh(), which rebuilds the values and emits a
 * single changed(). The fonts are not stored: they are built from the design on each call.
 */
#include "ui/promo/WidgetRecommendationModel.h"

#include "app/branding/design/EventDesignUpdate.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/services/assets/EventDishImageLoaded.h"
#include "app/services/assets/ServiceDishImages.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/theme/DesignSource.h"
#include "ui/theme/DesignTokens.h"

namespace vitrel::ui::promo {

using app::branding::ServiceMirvelDesign;
using support::registry::ServiceRegistry;

namespace {

// The same role name is passed for all three arguments, so callers pick the role per preset
// themselves. A role the design does not define becomes transparent.
QColor role(const ServiceMirvelDesign& design, std::string_view name) {
    const auto argb = design.colorSwitch(name, name, name);
    return argb ? QColor::fromRgba(*argb) : QColor(Qt::transparent);
}

}  // namespace

// Picks the preset's text roles first, then lets the configuration adjust the price. The result is
// not yet checked against the card's background; refresh() does that.
RecommendationColors RecommendationColors::of(const ServiceMirvelDesign& design) {
    RecommendationColors c;
    const bool dark = design.isDark();
    const auto& config = design.designConfig();
    const auto dish = config.text("background_dish");
    const bool backgroundDish = dish && !dish->empty();
    if (design.isClassic()) {
        c.name = role(design, "basic_2");
        c.size = role(design, "dark_1");
        c.price = role(design, "general");
        c.currency = role(design, "dark_1");
    } else if (design.isModern()) {
        c.name = role(design, dark ? "basic_3" : "basic_1");
        c.size = role(design, "basic_2");
        c.price = role(design, dark ? "basic_3" : "secondary");
        c.currency = role(design, "basic_2");
    } else {
        c.name = role(design, "basic_3");
        c.size = role(design, "dark_1");
        c.price = role(design, "general");
        c.currency = role(design, "dark_1");
    }
    // A non-empty "background_dish" takes precedence over "product_list_price_text_color", which
    // is read only without it. Its visible effect is in the basic preset, where price and currency
    // both move to basic_3; classic and modern keep the roles chosen above.
    if (backgroundDish) {
        if (design.isClassic()) {
            c.price = role(design, "general");
            c.currency = role(design, "dark_1");
        } else if (design.isModern()) {
            c.price = role(design, dark ? "basic_3" : "secondary");
            c.currency = role(design, "basic_2");
        } else {
            c.price = role(design, "basic_3");
            c.currency = role(design, "basic_3");
        }
    } else if (const auto price = config.color("product_list_price_text_color")) {
        c.price = QColor::fromRgba(*price);
    }
    return c;
}

WidgetRecommendationModel::WidgetRecommendationModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_designSubscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { refresh(); });
        m_imageSubscription = bus->listen<app::services::EventDishImageLoaded>(
            [this](const app::services::EventDishImageLoaded& event) {
                // The bus reports every dish picture, so events for other cards' pictures are
                // dropped here, as are all events while this card has no picture.
                if (m_imageUrl.isEmpty() || event.url != m_imageUrl.toStdString()) return;
                // Counted before refresh(), whose changed() also notifies the counter's property.
                ++m_recolours;
                refresh();
            });
    }
    refresh();
}

// The address is stored before refresh(), which uses it to look up the dish colour. Setting the
// same address again does nothing.
void WidgetRecommendationModel::setImageUrl(const QString& url) {
    if (url == m_imageUrl) return;
    m_imageUrl = url;
    Q_EMIT imageUrlChanged();
    refresh();
}

QFont WidgetRecommendationModel::nameFontOf(qreal size) {
    QFont font;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ServiceMirvelDesign>())
        font = theme::DesignSource::fontOf(
            registry.get<ServiceMirvelDesign>()->textSwitch("small", "small", "small"));
    // Weight and stretch are set after the role's font is assigned, since that assignment replaces
    // the whole font. They therefore also apply to the default font used when no design is
    // registered.
    font.setWeight(QFont::Weight(600));
    font.setStretch(80);
    // QFont needs a pixel size above zero, so a size such as 0.4, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

QFont WidgetRecommendationModel::priceFont(qreal size) const {
    QFont font;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ServiceMirvelDesign>()) {
        const auto design = registry.get<ServiceMirvelDesign>();
        font = theme::DesignSource::fontOf(design->textSwitch("small", "small", "small"));
        // Classic and modern keep the role's own weight and stretch.
        if (design->isBasic()) {
            font.setWeight(QFont::Weight(600));
            font.setStretch(80);
        }
    }
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

// The order matters: design colours first, then the dish colour over the background, then the
// readability check against the final background. The text colours are taken from the design anew
// each time, so an ink substituted for an earlier dish colour does not carry over to the next one.
// Without a registered design the earlier values stay.
void WidgetRecommendationModel::refresh() {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<ServiceMirvelDesign>()) {
        const auto design = registry.get<ServiceMirvelDesign>();
        m_colors = RecommendationColors::of(*design);
        m_background = role(*design, "plain_1");
        m_radius = design->designConfig().number("rounded_card").value_or(15);
        m_cover = design->designConfig().getProductImageShape() ==
                  app::branding::ProductImageShape::rectangle;
    }
    if (registry.isRegistered<app::services::ServiceDishImages>()) {
        // With no colour held for the picture, the background stays at plain_1 from the step
        // above; the loaded event brings another try.
        if (const auto dish = registry.get<app::services::ServiceDishImages>()->getColor(
                m_imageUrl.toStdString()))
            m_background = QColor::fromRgba(*dish);
    }
    // A dish's colour can be anything: a text role that vanishes on it gives way to the
    // preset's light or dark ink.
    if (registry.isRegistered<ServiceMirvelDesign>()) {
        const auto design = registry.get<ServiceMirvelDesign>();
        const QColor light = role(*design, "basic_1");
        const QColor dark = role(*design, "basic_3");
        // Each text colour is checked on its own, so one may be replaced while the others keep
        // their role.
        for (QColor* text : {&m_colors.name, &m_colors.size, &m_colors.price, &m_colors.currency})
            *text = theme::ColorRoles::readableOn(*text, m_background, light, dark);
    }
    Q_EMIT changed();
}

}  // namespace vitrel::ui::promo
