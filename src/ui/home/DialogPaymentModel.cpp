#include "ui/home/DialogPaymentModel.h"

#include "app/branding/text/Plural.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/models/AppContext.h"

namespace vitrel::ui::home {

using app::branding::AppTranslates;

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
    const auto& loyalty = order->loyalty();
    const std::int64_t points = loyalty.orderPointsEarned();
    // Points are announced for a loyalty client of an order that earns them; an order whose
    // earning is switched off announces none, whatever figure comes with it.
    t.pointsShown = client.has_value() && loyalty.bonusEarnEnabled() && points >= 1;
    if (client && !client->name().empty()) {
        // The text that goes on in the points line only when that line follows; otherwise the
        // whole thanks with the name. Only the first "%s" takes the name; the name itself is
        // not scanned again.
        t.message = text(t.pointsShown ? AppTranslates::dialogPaymentSuccessMessageClientName
                                       : AppTranslates::dialogPaymentSuccessMessageClientThanks);
        const auto at = t.message.indexOf(QStringLiteral("%s"));
        if (at >= 0) t.message.replace(at, 2, QString::fromStdString(client->name()));
    } else {
        t.message = text(AppTranslates::dialogPaymentSuccessMessageAnonym);
    }
    if (t.pointsShown) {
        t.pointsNumber = QStringLiteral("+") + QString::number(points);
        t.pointsWord = QStringLiteral(" ") +
                       QString::fromStdString(app::branding::pluralBonus(double(points))).toLower();
    }
    return t;
}

DialogPaymentModel::DialogPaymentModel(QObject* parent)
    : QObject(parent),
      m_follower([this](const app::models::AppContext* context) { show(context); }) {
    m_follower.refresh();
}

void DialogPaymentModel::show(const app::models::AppContext* context) {
    PaymentTexts next = PaymentTexts::of(context);
    if (next == m_texts) return;
    m_texts = std::move(next);
    Q_EMIT textsChanged();
}

}  // namespace vitrel::ui::home
