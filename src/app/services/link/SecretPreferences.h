#pragma once
// The preferences store and the secret protector a service was given, for one read or write of a
// protected value.

#include <memory>

#include "support/secrets/ProtectedStorage.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::services {

class SecretPreferences {
public:
    SecretPreferences(std::shared_ptr<support::storage::ToolsStorage> storage,
                      std::shared_ptr<support::secrets::SecretProtector> protector)
        : m_storage(std::move(storage)),
          m_protector(std::move(protector)),
          m_store(*m_storage, *m_protector) {}

    const support::secrets::ProtectedStorage* operator->() const { return &m_store; }

private:
    std::shared_ptr<support::storage::ToolsStorage> m_storage;
    std::shared_ptr<support::secrets::SecretProtector> m_protector;
    support::secrets::ProtectedStorage m_store;
};

}  // namespace vitrel::app::services
