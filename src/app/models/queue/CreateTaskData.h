#pragma once
// A task the POS side created for this display, as carried by a "create_task" queue message.
// Its payload is always an app context, whatever the task method.

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/AppContext.h"
#include "app/models/queue/IsoDateTime.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class CreateTaskData : public support::format::JsonSerializableModel {
public:
    /// Task method of a context update.
    static constexpr const char* kMethodUpdateContext = "gs_update_context";

    CreateTaskData(std::string id, std::string terminalId, std::string componentKey,
                   std::int64_t relativeExpiration, std::string method, AppContext payload,
                   std::optional<IsoDateTime> createdAt);

    /// Missing keys read as empty text and 0, except "payload", which is required and read as
    /// an AppContext, and "created_at", which stays absent. A "created_at" that is not an
    /// ISO 8601 date-time is refused like a value of the wrong type (JsonFormatError).
    static CreateTaskData fromJson(const support::format::Json& json) { return fromValue(json); }
    static CreateTaskData fromValue(support::format::JsonValueRef json);
    /// "created_at" is written only when present.
    support::format::Json toJson() const override;
    std::string typeName() const override { return "CreateTaskData"; }

    const std::string& id() const { return m_id; }
    /// Id of the display the task is addressed to.
    const std::string& terminalId() const { return m_terminalId; }
    /// Component the task is addressed to.
    const std::string& componentKey() const { return m_componentKey; }
    /// Expiry in seconds as set by the sender; the display does not use it.
    std::int64_t relativeExpiration() const { return m_relativeExpiration; }
    const std::string& method() const { return m_method; }
    const AppContext& payload() const { return m_payload; }
    const std::optional<IsoDateTime>& createdAt() const { return m_createdAt; }

    bool isUpdateContext() const { return m_method == kMethodUpdateContext; }

private:
    std::string m_id;
    std::string m_terminalId;
    std::string m_componentKey;
    std::int64_t m_relativeExpiration;
    std::string m_method;
    AppContext m_payload;
    std::optional<IsoDateTime> m_createdAt;
};

}  // namespace vitrel::app::models
