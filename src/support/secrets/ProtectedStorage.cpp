/*
 * Puts a protector between callers and the preferences: text is protected on its way into the
 * store and opened on its way out. A read can also write, since it removes a value that no longer
 * opens and stores one without the marker again.
 */
#include "support/secrets/ProtectedStorage.h"

#include "support/logging/Log.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::support::secrets {

ProtectedStorage::ProtectedStorage(storage::ToolsStorage& storage, const SecretProtector& protector)
    : m_storage(storage), m_protector(protector) {}

std::optional<std::string> ProtectedStorage::getStringNullable(const std::string& key) const {
    const auto stored = m_storage.getStringNullable(key);
    if (!stored) return std::nullopt;
    auto plain = m_protector.unprotect(*stored);
    if (!plain) {
        logging::TaggedLogger::error("SecretProtector",
                                     "removed unreadable value of [" + key + "]");
        m_storage.remove(key);
    } else if (!SecretProtector::isProtected(*stored)) {
        // A plain value (from before protection, or put there by hand) is protected at once
        // rather than at the next change of the value.
        try {
            // protect() runs before putString(), so when it throws the stored plain text has not
            // been touched, and the caller still gets the value from this read.
            m_storage.putString(key, m_protector.protect(*plain));
        } catch (const std::exception& e) {
            logging::TaggedLogger::error("SecretProtector",
                                         "plain value of [" + key + "] stays plain: " + e.what());
        }
    }
    return plain;
}

void ProtectedStorage::putString(const std::string& key, const std::string& value) const {
    m_storage.putString(key, m_protector.protect(value));
}

void ProtectedStorage::remove(const std::string& key) const {
    m_storage.remove(key);
}

}  // namespace vitrel::support::secrets
