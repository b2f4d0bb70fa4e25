#include "ui/service/DialogConnect.h"

#include <QJSEngine>
#include <QPointer>
#include <QTimer>

#include "ui/service/DialogConnectModel.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/WidgetGeneralDialog.h"

namespace vitrel::ui::service {

QCoro::Task<> DialogConnect::show(bool isCancelable) {
    // QML reads the model until the card has faded out; a flow still running finds it gone
    // after that and stops.
    QPointer<DialogConnectModel> model = new DialogConnectModel();
    QJSEngine::setObjectOwnership(model.data(), QJSEngine::CppOwnership);
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(model)}};
    co_await widgets::WidgetGeneralDialog::show(
        shell::uiUrl(QStringLiteral("service/DialogConnect.qml")), properties,
        QStringLiteral("connect"), isCancelable);
    if (!model) co_return;
    model->setClosed();
    QTimer::singleShot(shell::ToolsNavigator::kDialogTransition * 2, model.data(),
                       &QObject::deleteLater);
}

}  // namespace vitrel::ui::service
