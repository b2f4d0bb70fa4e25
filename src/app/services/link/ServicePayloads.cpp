/*
 * Keeps the pairing payload in memory with a JSON copy in storage: init loads the copy, and
 * setData, which clear also uses, changes both.
 */
#include "app/services/link/ServicePayloads.h"

#include "app/services/link/StoredRecord.h"
#include "support/logging/Log.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::services {

using namespace support::logging;
using models::RootPayload;

ServicePayloads::ServicePayloads(std::shared_ptr<support::storage::ToolsStorage> storage)
    : m_storage(std::move(storage)) {}

void ServicePayloads::init() {
    const auto& storage = m_storage;
    m_data = decodeStored<RootPayload>(storage->getStringNullable(kKeyPayload), kKeyPayload,
                                       [&] { storage->remove(kKeyPayload); });
}

void ServicePayloads::setData(std::optional<RootPayload> payload) {
    logI("Вызван " + (payload ? support::format::dumpJson(payload->toJson()) : "null"));
    // Memory changes first and the parameter is spent after the move, so the write below
    // serialises m_data.
    m_data = std::move(payload);
    const auto& storage = m_storage;
    if (m_data) {
        storage->putString(kKeyPayload, support::format::dumpJson(m_data->toJson()));
    } else {
        // Removing the key makes the next init start without a pairing.
        storage->remove(kKeyPayload);
    }
}

void ServicePayloads::clear() {
    setData(std::nullopt);
}

}  // namespace vitrel::app::services
