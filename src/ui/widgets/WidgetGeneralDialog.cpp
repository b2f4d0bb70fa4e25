#include "ui/widgets/WidgetGeneralDialog.h"

#include "support/registry/ServiceRegistry.h"
#include "ui/shell/UiPaths.h"

namespace vitrel::ui::widgets {

using shell::ToolsNavigator;

ToolsNavigator::Route WidgetGeneralDialog::route(const QUrl& content, const QVariantMap& properties,
                                                 const QString& routeName, bool isCancelable) {
    ToolsNavigator::Route route;
    route.source = shell::uiUrl(QStringLiteral("widgets/WidgetGeneralDialog.qml"));
    route.properties = {{QStringLiteral("contentSource"), content},
                        {QStringLiteral("contentProperties"), properties},
                        {QStringLiteral("isCancelable"), isCancelable}};
    route.name = routeName;
    route.kind = ToolsNavigator::Kind::Dialog;
    route.isCancelable = isCancelable;
    return route;
}

QCoro::Task<QVariant> WidgetGeneralDialog::show(QUrl content, QVariantMap properties,
                                                QString routeName, bool isCancelable) {
    auto navigator = support::registry::locate<ToolsNavigator>();
    co_return co_await navigator->push(route(content, properties, routeName, isCancelable));
}

}  // namespace vitrel::ui::widgets
