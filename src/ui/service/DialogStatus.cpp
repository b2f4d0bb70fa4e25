/*
 * Tells staff what the display is paired with and lets them undo it. The texts are built anew on
 * each call from the payload service's data and the link status; the class itself keeps nothing.
 * The dialog's button starts the unlink flow as a task of its own, which asks once more, clears
 * the services, then the navigation, and finally opens the connect dialog.
 */
#include "ui/service/DialogStatus.h"

#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogTexts.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/LinkStatus.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/widgets/WidgetAlertModel.h"

namespace vitrel::ui::service {

using app::branding::AppTranslates;
using support::registry::locate;
using support::registry::ServiceRegistry;

namespace {

const std::optional<app::models::RootPayload>& pairing() {
    return locate<app::services::ServicePayloads>()->data();
}

}  // namespace

QString DialogStatus::statusMessage() {
    QString terminal;
    QString restaurant;
    if (const auto& payload = pairing()) {
        terminal = QString::fromStdString(payload->payload().terminalInfo().terminal().id());
        restaurant = QString::fromStdString(payload->restaurantName());
    }
    // Without a pairing both values are empty strings but still count as values, so their places
    // vanish instead of showing "%s".
    const QString message =
        fillPlaces(translated(AppTranslates::connectSuccessMessage), {terminal, restaurant});
    const QString link = shell::LinkStatus::statusText();
    return link.isEmpty() ? message : message + QStringLiteral("\n\n") + link;
}

QString DialogStatus::unlinkMessage() {
    const auto& payload = pairing();
    return fillPlaces(translated(AppTranslates::disconnectMessage),
                      {payload ? QString::fromStdString(payload->restaurantName()) : QString()});
}

QCoro::Task<> DialogStatus::show() {
    widgets::WidgetAlertModel::Options options;
    options.title = translated(AppTranslates::connectSuccessTitle);
    options.message = statusMessage();
    options.buttonText = translated(AppTranslates::connectSuccessAction);
    options.onButtonTap = [] { shell::startDetached(unlink(), "DialogStatus.unlink"); };
    co_await widgets::WidgetAlertModel::show(std::move(options), true, QStringLiteral("status"));
}

QCoro::Task<> DialogStatus::unlink() {
    auto navigator = locate<shell::ToolsNavigator>();
    if (!navigator->hasContext()) co_return;

    widgets::WidgetAlertModel::Options confirm;
    confirm.title = translated(AppTranslates::disconnectTitle);
    confirm.message = unlinkMessage();
    confirm.buttonText = translated(AppTranslates::disconnectAccept);
    confirm.secondaryButtonText = translated(AppTranslates::buttonCancel);
    confirm.onButtonTapResult = QStringLiteral("true");
    const QVariant answer = co_await widgets::WidgetAlertModel::show(std::move(confirm), true);
    // The navigator may have lost its context while the question was open, so it is asked again
    // before anything is cleared. Any answer but the text "true" stops here.
    if (!isConfirmed(answer) || !navigator->hasContext()) co_return;

    // The stored pairing goes before the navigation changes, so that the screens and the dialog
    // opened next do not start from the old one.
    locate<app::services::ServicePayloads>()->clear();
    locate<app::services::ServiceTerminals>()->clear();
    if (auto& registry = ServiceRegistry::instance();
        registry.isRegistered<app::services::ServiceAppContext>())
        registry.get<app::services::ServiceAppContext>()->clear();
    navigator->clearBackStack();
    // Detached, so that this flow ends now instead of waiting until the connect dialog closes.
    shell::startDetached(DialogConnect::show(false), "DialogConnect.show");
}

}  // namespace vitrel::ui::service
