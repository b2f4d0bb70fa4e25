#include "ui/order/WidgetOrderModel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <cmath>

#include "app/models/AppContext.h"
#include "app/models/Order.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/format/Decimal.h"
#include "support/format/ToolsMapper.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/order/OrderLinesModel.h"
#include "ui/order/WidgetOrderItemPriceWidthController.h"
#include "ui/service/ServiceEntry.h"
#include "ui/shell/DetachedTask.h"

namespace vitrel::ui::order {

using support::format::Decimal;
using support::format::ToolsMapper;
using support::registry::ServiceRegistry;

namespace {

// A real written with two decimals (rounded) and read back exactly: 50.004 → 50.00.
Decimal doubleToDecimal(double value) {
    if (!std::isfinite(value)) return Decimal();
    return Decimal::parse(QString::number(value, 'f', 2).toStdString());
}

const app::models::Order& emptyOrder() {
    static const app::models::Order order =
        app::models::Order::fromJson(support::format::Json::object());
    return order;
}

}  // namespace

OrderFigures OrderFigures::of(const app::models::Order& order) {
    OrderFigures f;
    f.title = orderTitle(order.number());
    const auto& loyalty = order.loyalty();
    f.loyaltyEnabled = loyalty.loyaltyEnabled();
    f.bonusEarnEnabled = loyalty.bonusEarnEnabled();
    f.promotionsApplied = int(loyalty.promotionsApplied());
    f.pointsEarned = qreal(loyalty.orderPointsEarned());
    f.hasClient = order.client().has_value();
    const Decimal cost = order.getTotalPrice();
    f.costText = QString::fromStdString(ToolsMapper::roundPrice_optionalDot(cost));
    f.discount = order.discountAmount().toDouble();
    f.discountText =
        QString::fromStdString(ToolsMapper::roundPrice_optionalDot(order.discountAmount()));
    f.pointsSpent = loyalty.orderPointsSpent();
    f.pointsSpentText = QString::fromStdString(ToolsMapper::roundPrice_optionalDot(f.pointsSpent));
    const Decimal total =
        cost - order.discountAmount() - doubleToDecimal(loyalty.orderPointsSpent());
    f.total = total.toDouble();
    f.totalText = QString::fromStdString(ToolsMapper::roundPrice_optionalDot(total));
    return f;
}

WidgetOrderModel::WidgetOrderModel(QObject* parent)
    : QObject(parent),
      m_lines(new OrderLinesModel(this)),
      m_priceWidth(new WidgetOrderItemPriceWidthController(this)),
      m_follower([this](const app::models::AppContext* context) { show(context); }) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::services::ServiceDisplayScale>()) {
        auto scale = registry.get<app::services::ServiceDisplayScale>();
        m_scale = scale;
        m_scaleListener = scale->addListener([this] { remeasure(); });
    }
    // A font registered later (a brand's font arriving) may stand behind a family name already
    // in use: the kept widths are no longer right.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::fontDatabaseChanged, this, [this] {
            m_priceColumn.forget();
            remeasure();
        });
    }
    refresh();
}

WidgetOrderModel::~WidgetOrderModel() {
    if (auto scale = m_scale.lock()) scale->removeListener(m_scaleListener);
}

void WidgetOrderModel::show(const app::models::AppContext* context) {
    const app::models::Order* order =
        context && context->order() ? &*context->order() : &emptyOrder();
    m_lines->setOrder(*order);
    OrderFigures next = OrderFigures::of(*order);
    if (!(next == m_figures)) {
        m_figures = std::move(next);
        Q_EMIT figuresChanged();
    }
    remeasure();
    Q_EMIT updated();
    askForFrame();
}

void WidgetOrderModel::setWindow(QQuickWindow* window) {
    if (window == m_window) return;
    QObject::disconnect(m_frameConnection);
    m_window = window;
    m_frameAsked = false;
    if (window) {
        m_frameConnection =
            connect(window, &QQuickWindow::afterAnimating, this, [this] { m_frameAsked = false; });
    }
    Q_EMIT windowChanged();
}

void WidgetOrderModel::askForFrame() {
    // The scene graph asks for a frame through QWindow::requestUpdate, which most platforms
    // (offscreen, xcb, Windows) deliver only after an idle wait of up to 5 ms: longer than the
    // whole update takes. The request goes to the window directly instead, so the new rows are
    // drawn in the event loop's next pass; the platform's own request comes later, finds
    // nothing changed and swaps nothing. Messages that arrive together share one early frame.
    if (!m_window || m_frameAsked || !m_window->isExposed()) return;
    m_frameAsked = true;
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest));
}

void WidgetOrderModel::remeasure() {
    m_priceColumn.setLook(OrderPriceColumn::currentLook());
    m_priceColumn.measure(m_lines->rows(), *m_priceWidth);
}

void WidgetOrderModel::onTapSettings() {
    shell::startDetached(service::ServiceEntry::open(QPointer<QObject>(this)),
                         "WidgetOrder.onTapSettings");
}

}  // namespace vitrel::ui::order
