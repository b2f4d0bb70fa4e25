/*
 * Opens the settings PIN card as a cancelable dialog and passes on its closing value.
 */
#include "ui/service/DialogSettingsPin.h"

#include <QPointer>

#include "ui/service/DialogSettingsPinModel.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/WidgetGeneralDialog.h"

namespace vitrel::ui::service {

QCoro::Task<QVariant> DialogSettingsPin::show() {
    QPointer<DialogSettingsPinModel> model = new DialogSettingsPinModel();
    const QVariant result = co_await widgets::WidgetGeneralDialog::showWithModel(
        shell::uiUrl(QStringLiteral("service/DialogSettingsPin.qml")), model,
        QStringLiteral("settings_pin"), true);
    // The guarded pointer turns null if the model was destroyed while the dialog was awaited.
    if (model) model->setClosed();
    co_return result;
}

}  // namespace vitrel::ui::service
