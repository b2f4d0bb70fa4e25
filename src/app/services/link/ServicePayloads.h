#pragma once
// Holds the pairing payload: what the payloads service returned for the code staff confirmed.

#include <memory>
#include <optional>

#include "app/models/backend/RootPayload.h"

namespace vitrel::support::storage {
class ToolsStorage;
}

namespace vitrel::app::services {

class ServicePayloads {
public:
    static constexpr const char* kKeyPayload = "ServicePayloads.keyPayload";

    /// The payload is stored in `storage`.
    explicit ServicePayloads(std::shared_ptr<support::storage::ToolsStorage> storage);

    /// Reads the stored payload. A stored value that does not decode is logged, removed and
    /// treated as absent.
    void init();

    /// Keeps the payload and stores it (removes the stored one when absent).
    void setData(std::optional<models::RootPayload> payload);
    void clear();

    const std::optional<models::RootPayload>& data() const { return m_data; }

private:
    std::shared_ptr<support::storage::ToolsStorage> m_storage;
    std::optional<models::RootPayload> m_data;
};

}  // namespace vitrel::app::services
