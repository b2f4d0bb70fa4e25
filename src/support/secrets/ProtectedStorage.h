#pragma once
// Preference values that are secrets: written protected, read back through the protector.
// A plain value left from before protection is read as it is and rewritten protected by that
// read (the services read their secrets at init). A protected value that cannot be read is removed
// and treated as absent.

#include <optional>
#include <string>

namespace vitrel::support::storage {
class ToolsStorage;
}

namespace vitrel::support::secrets {

class SecretProtector;

class ProtectedStorage {
public:
    /// Both must outlive this object (typically it is made for one read or write).
    ProtectedStorage(storage::ToolsStorage& storage, const SecretProtector& protector);

    /// The stored text of `key`, absent when there is none or it cannot be read any more. A
    /// plain stored value is rewritten protected.
    std::optional<std::string> getStringNullable(const std::string& key) const;
    /// Stores `value` protected. Throws SecretError when it cannot be protected; then the
    /// previous value stays.
    void putString(const std::string& key, const std::string& value) const;
    void remove(const std::string& key) const;

private:
    storage::ToolsStorage& m_storage;
    const SecretProtector& m_protector;
};

}  // namespace vitrel::support::secrets
