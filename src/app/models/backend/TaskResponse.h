#pragma once
// The terminals service's answer to a task. Status 3 is success; "result" then carries the
// terminal's answer, otherwise the reason of the failure.

#include <cstdint>
#include <optional>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class TaskResponse : public support::format::JsonSerializableModel {
public:
    static constexpr std::int64_t kStatusSuccess = 3;

    TaskResponse(std::string id, std::string terminalId, std::string componentKey,
                 std::int64_t relativeExpiration, std::string method,
                 std::optional<support::format::Json> payload, std::int64_t status,
                 std::optional<support::format::Json> result, std::string updatedAt,
                 std::string createdAt);

    /// "payload" (an object) and "result" (any value) are optional, the rest required.
    static TaskResponse fromJson(const support::format::Json& json);
    /// Leaves out "payload" and "result" when absent.
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TaskResponse"; }

    const std::string& id() const { return m_id; }
    const std::string& terminalId() const { return m_terminalId; }
    const std::string& componentKey() const { return m_componentKey; }
    std::int64_t relativeExpiration() const { return m_relativeExpiration; }
    const std::string& method() const { return m_method; }
    const std::optional<support::format::Json>& payload() const { return m_payload; }
    std::int64_t status() const { return m_status; }
    const std::optional<support::format::Json>& result() const { return m_result; }
    const std::string& updatedAt() const { return m_updatedAt; }
    const std::string& createdAt() const { return m_createdAt; }

    bool isSuccess() const { return m_status == kStatusSuccess; }

private:
    std::string m_id;
    std::string m_terminalId;
    std::string m_componentKey;
    std::int64_t m_relativeExpiration;
    std::string m_method;
    std::optional<support::format::Json> m_payload;
    std::int64_t m_status;
    std::optional<support::format::Json> m_result;
    std::string m_updatedAt;
    std::string m_createdAt;
};

}  // namespace vitrel::app::models
