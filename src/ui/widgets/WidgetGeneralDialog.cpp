/*
 * Opens QML content inside the shared dialog frame by pushing a route on the navigator. route()
 * describes the frame and nests the content in its properties, show() pushes that route and waits
 * for the closing value, and showWithModel() adds a C++ model and takes over its deletion.
 */
#include "ui/widgets/WidgetGeneralDialog.h"

#include <QJSEngine>
#include <QPointer>
#include <QTimer>

#include "support/registry/ServiceRegistry.h"
#include "ui/shell/UiPaths.h"

namespace vitrel::ui::widgets {

using shell::ToolsNavigator;

ToolsNavigator::Route WidgetGeneralDialog::route(const QUrl& content, const QVariantMap& properties,
                                                 const QString& routeName, bool isCancelable) {
    ToolsNavigator::Route route;
    route.source = shell::uiUrl(QStringLiteral("widgets/WidgetGeneralDialog.qml"));
    // isCancelable goes two ways: to the frame's QML here and to the navigator through the route
    // below.
    route.properties = {{QStringLiteral("contentSource"), content},
                        {QStringLiteral("contentProperties"), properties},
                        {QStringLiteral("isCancelable"), isCancelable}};
    route.name = routeName;
    route.kind = ToolsNavigator::Kind::Dialog;
    route.isCancelable = isCancelable;
    return route;
}

// Parameters are taken by value, because references could dangle while the coroutine is suspended.
QCoro::Task<QVariant> WidgetGeneralDialog::show(QUrl content, QVariantMap properties,
                                                QString routeName, bool isCancelable) {
    auto navigator = support::registry::locate<ToolsNavigator>();
    co_return co_await navigator->push(route(content, properties, routeName, isCancelable));
}

QCoro::Task<QVariant> WidgetGeneralDialog::showWithModel(QUrl content, QObject* model,
                                                         QString routeName, bool isCancelable) {
    QPointer<QObject> kept(model);
    // Explicit C++ ownership keeps the QML engine's garbage collector from deleting the model.
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(model)}};
    QVariant result =
        co_await show(std::move(content), properties, std::move(routeName), isCancelable);
    // Deletion waits for twice the transition time, since the fading card still binds to the
    // model. If the model goes earlier, the timer goes with it.
    if (kept)
        QTimer::singleShot(ToolsNavigator::kDialogTransition * 2, kept.data(),
                           &QObject::deleteLater);
    co_return result;
}

}  // namespace vitrel::ui::widgets
