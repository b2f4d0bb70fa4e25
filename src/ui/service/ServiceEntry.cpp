/*
 * Chains the staff dialogs, awaiting each one; the pairing is read only after the PIN question, so
 * the choice between connecting and status follows the state at that moment.
 */
#include "ui/service/ServiceEntry.h"

#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogSettingsPin.h"
#include "ui/service/DialogStatus.h"
#include "ui/service/DialogTexts.h"

namespace vitrel::ui::service {

using support::registry::locate;

QCoro::Task<> ServiceEntry::open(QPointer<QObject> panel) {
    // A QPointer is null both when no panel was given and when the panel has died, so the
    // difference is noted before the first wait.
    const bool watchPanel = !panel.isNull();
    if (!locate<app::services::ServiceTerminals>()->getSettingsPin().empty()) {
        const QVariant answer = co_await DialogSettingsPin::show();
        if (!isConfirmed(answer) || (watchPanel && !panel)) co_return;
    }
    if (!locate<app::services::ServicePayloads>()->data()) {
        co_await DialogConnect::show(true);
    } else {
        co_await DialogStatus::show();
    }
}

}  // namespace vitrel::ui::service
