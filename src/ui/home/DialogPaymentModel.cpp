#include "ui/home/DialogPaymentModel.h"

#include "app/branding/design/EventDesignUpdate.h"
#include "app/branding/text/Plural.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/models/AppContext.h"
#include "app/models/EventAppContextChanged.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::home {

using app::branding::AppTranslates;
using support::registry::ServiceRegistry;

namespace {

QString text(AppTranslates key) {
    return QString::fromStdString(app::branding::toString(key));
}

}  // namespace

PaymentTexts PaymentTexts::of(const app::models::AppContext* context) {
    PaymentTexts t;
    const app::models::Order* order = context && context->order() ? &*context->order() : nullptr;
    t.paid = order && order->isPayed();
    t.title = QString::fromStdString(app::branding::toUpperCaseIfDefault(
        t.paid ? AppTranslates::dialogPaymentSuccessTitle : AppTranslates::dialogPaymentTitle));
    if (!t.paid) {
        t.message = text(AppTranslates::dialogPaymentMessage);
        return t;
    }
    const auto& client = order->client();
    if (client && !client->name().empty()) {
        // Only the first "%s" takes the name; the name itself is not scanned again.
        t.message = text(AppTranslates::dialogPaymentSuccessMessageClientName);
        const auto at = t.message.indexOf(QStringLiteral("%s"));
        if (at >= 0) t.message.replace(at, 2, QString::fromStdString(client->name()));
    } else {
        t.message = text(AppTranslates::dialogPaymentSuccessMessageAnonym);
    }
    const std::int64_t points = order->loyalty().orderPointsEarned();
    t.pointsShown = client.has_value() && points >= 1;
    if (t.pointsShown) {
        t.pointsNumber = QStringLiteral("+") + QString::number(points);
        t.pointsWord = QStringLiteral(" ") +
                       QString::fromStdString(app::branding::pluralBonus(double(points))).toLower();
    }
    return t;
}

DialogPaymentModel::DialogPaymentModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_contextSubscription = bus->listen<app::models::EventAppContextChanged>(
            [this](const app::models::EventAppContextChanged&) { refresh(); });
        m_designSubscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    refresh();
}

void DialogPaymentModel::refresh() {
    const app::models::AppContext* context = nullptr;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::services::ServiceAppContext>()) {
        const auto& current = registry.get<app::services::ServiceAppContext>()->context();
        if (current) context = &*current;
    }
    PaymentTexts next = PaymentTexts::of(context);
    if (next == m_texts) return;
    m_texts = std::move(next);
    Q_EMIT textsChanged();
}

}  // namespace vitrel::ui::home
