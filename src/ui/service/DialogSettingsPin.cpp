#include "ui/service/DialogSettingsPin.h"

#include <QJSEngine>
#include <QPointer>
#include <QTimer>

#include "ui/service/DialogSettingsPinModel.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/WidgetGeneralDialog.h"

namespace vitrel::ui::service {

QCoro::Task<QVariant> DialogSettingsPin::show() {
    // QML reads the model until the card has faded out; it is deleted after that.
    QPointer<DialogSettingsPinModel> model = new DialogSettingsPinModel();
    QJSEngine::setObjectOwnership(model.data(), QJSEngine::CppOwnership);
    const QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue<QObject*>(model)}};
    const QVariant result = co_await widgets::WidgetGeneralDialog::show(
        shell::uiUrl(QStringLiteral("service/DialogSettingsPin.qml")), properties,
        QStringLiteral("settings_pin"), true);
    if (model) {
        model->setClosed();
        QTimer::singleShot(shell::ToolsNavigator::kDialogTransition * 2, model.data(),
                           &QObject::deleteLater);
    }
    co_return result;
}

}  // namespace vitrel::ui::service
