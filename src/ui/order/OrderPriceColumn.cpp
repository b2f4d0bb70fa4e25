#include "ui/order/OrderPriceColumn.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextOption>
#include <algorithm>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/order/WidgetOrderItemPriceWidthController.h"
#include "ui/theme/DesignSource.h"

namespace vitrel::ui::order {

namespace {

constexpr qreal kMinWidthUnits = 70;

}  // namespace

OrderPriceColumn::Look OrderPriceColumn::currentLook() {
    Look look;
    auto& registry = support::registry::ServiceRegistry::instance();
    if (registry.isRegistered<app::branding::ServiceMirvelDesign>()) {
        const auto design = registry.get<app::branding::ServiceMirvelDesign>();
        // The same roles the row draws with: amount and currency both in the quantity style.
        look.amountFont =
            theme::DesignSource::fontOf(design->textSwitch("g_small_2", "small_2", "small_2"));
        look.currencyFont = look.amountFont;
    }
    look.currency =
        QLatin1Char(' ') +
        QString::fromStdString(app::branding::toUpperCaseIfDefault(std::string_view("\u20BD")));
    look.minWidth = kMinWidthUnits;
    if (registry.isRegistered<app::services::ServiceDisplayScale>())
        look.minWidth = registry.get<app::services::ServiceDisplayScale>()->scaleW(kMinWidthUnits);
    return look;
}

void OrderPriceColumn::setLook(const Look& look) {
    if (m_haveLook && look == m_look) return;
    m_look = look;
    m_haveLook = true;
    forget();
}

void OrderPriceColumn::forget() {
    m_amountWidths.clear();
    m_currencyWidth = -1;
}

qreal OrderPriceColumn::textWidth(const QFont& font, const QString& text) const {
    // Fonts can only be measured in a GUI application; elsewhere the cells keep the minimum.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    // Qt Quick lays text out with design metrics (unhinted advances) unless it renders natively.
    QTextOption option;
    option.setUseDesignMetrics(true);
    return QFontMetricsF(font).horizontalAdvance(text, option);
}

qreal OrderPriceColumn::cellWidth(const QString& amount) {
    if (m_currencyWidth < 0) m_currencyWidth = textWidth(m_look.currencyFont, m_look.currency);
    auto it = m_amountWidths.constFind(amount);
    if (it == m_amountWidths.constEnd())
        it = m_amountWidths.insert(amount, textWidth(m_look.amountFont, amount));
    return std::max(m_look.minWidth, *it + m_currencyWidth);
}

void OrderPriceColumn::measure(const std::vector<OrderRow>& rows,
                               WidgetOrderItemPriceWidthController& controller) {
    const auto cells =
        std::count_if(rows.begin(), rows.end(), [](const OrderRow& r) { return r.hasPrice; });
    controller.restart(int(cells));
    // Amounts of lines that are gone would pile up over a long day of orders.
    if (m_amountWidths.size() > 4 * cells + 64) m_amountWidths.clear();
    for (const auto& row : rows)
        if (row.hasPrice) controller.checkWidth(cellWidth(row.amount));
}

}  // namespace vitrel::ui::order
