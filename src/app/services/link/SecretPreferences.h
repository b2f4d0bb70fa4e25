#pragma once
// The preferences store and the secret protector of the registry, for one read or write of a
// protected value.

#include <memory>

#include "support/registry/ServiceRegistry.h"
#include "support/secrets/ProtectedStorage.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::services {

class SecretPreferences {
public:
    SecretPreferences()
        : m_storage(support::registry::locate<support::storage::ToolsStorage>()),
          m_protector(support::registry::locate<support::secrets::SecretProtector>()),
          m_store(*m_storage, *m_protector) {}

    const support::secrets::ProtectedStorage* operator->() const { return &m_store; }

private:
    std::shared_ptr<support::storage::ToolsStorage> m_storage;
    std::shared_ptr<support::secrets::SecretProtector> m_protector;
    support::secrets::ProtectedStorage m_store;
};

}  // namespace vitrel::app::services
