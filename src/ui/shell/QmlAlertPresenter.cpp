/*
 * Turns a pipeline alert into widget options and shows it from a detached coroutine, so the caller
 * returns without waiting for it to close.
 */
#include "ui/shell/QmlAlertPresenter.h"

#include "support/registry/ServiceRegistry.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/widgets/WidgetAlertModel.h"

namespace vitrel::ui::shell {

namespace {

// Takes the options by value, so the coroutine owns them after showAlert has returned.
QCoro::Task<> showAndForget(widgets::WidgetAlertModel::Options options) {
    co_await widgets::WidgetAlertModel::show(std::move(options), true);
}

}  // namespace

bool QmlAlertPresenter::hasContext() const {
    auto& registry = support::registry::ServiceRegistry::instance();
    // Registration is checked first, so get runs only for a registered navigator.
    return registry.isRegistered<ToolsNavigator>() && registry.get<ToolsNavigator>()->hasContext();
}

void QmlAlertPresenter::showAlert(const support::rest::AlertRequest& alert) {
    widgets::WidgetAlertModel::Options options;
    options.title = QString::fromStdString(alert.title);
    if (alert.message) options.message = QString::fromStdString(*alert.message);
    options.isError = alert.isError;
    options.debugMessage = QString::fromStdString(alert.debugMessage);
    startDetached(showAndForget(std::move(options)), "WidgetAlert.show");
}

}  // namespace vitrel::ui::shell
