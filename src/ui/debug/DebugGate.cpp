/*
 * Decides in one awaitable step whether a debug gesture may go on, asking for the settings PIN
 * when one is configured.
 */
#include "ui/debug/DebugGate.h"

#include "app/services/link/ServiceTerminals.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/service/DialogSettingsPin.h"
#include "ui/service/DialogTexts.h"

namespace vitrel::ui::debug {

QCoro::Task<bool> DebugGate::pass() {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (!registry.isRegistered<app::services::ServiceTerminals>()) co_return false;
    // No dialog opens on this path, so the task completes without suspending.
    if (registry.get<app::services::ServiceTerminals>()->getSettingsPin().empty()) co_return true;
    const QVariant answer = co_await service::DialogSettingsPin::show();
    co_return service::isConfirmed(answer);
}

}  // namespace vitrel::ui::debug
