#include "ui/service/DialogConnect.h"

#include <QPointer>

#include "ui/service/DialogConnectModel.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/WidgetGeneralDialog.h"

namespace vitrel::ui::service {

QCoro::Task<> DialogConnect::show(bool isCancelable) {
    // A flow still running learns that the dialog closed, and finds the model gone once the
    // card has faded out; it stops either way.
    QPointer<DialogConnectModel> model = new DialogConnectModel();
    co_await widgets::WidgetGeneralDialog::showWithModel(
        shell::uiUrl(QStringLiteral("service/DialogConnect.qml")), model, QStringLiteral("connect"),
        isCancelable);
    if (model) model->setClosed();
}

}  // namespace vitrel::ui::service
