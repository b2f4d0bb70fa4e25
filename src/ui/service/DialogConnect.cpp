#include "ui/service/DialogConnect.h"

#include "ui/shell/UiPaths.h"
#include "ui/widgets/WidgetGeneralDialog.h"

namespace vitrel::ui::service {

QCoro::Task<> DialogConnect::show(bool isCancelable) {
    co_await widgets::WidgetGeneralDialog::show(shell::uiUrl(QStringLiteral("service/DialogConnect.qml")),
                                                {}, QStringLiteral("connect"), isCancelable);
}

}  // namespace vitrel::ui::service
