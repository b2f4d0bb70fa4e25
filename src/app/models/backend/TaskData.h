#pragma once
// Body of a task request.

#include <cstdint>
#include <string>

#include "app/models/backend/TaskPayload.h"

namespace vitrel::app::models {

class TaskData : public support::format::JsonSerializableModel {
public:
    TaskData(std::string method, std::int64_t relativeExpiration, TaskPayload payload);

    /// Missing keys read as empty text, 0 and an empty payload.
    static TaskData fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TaskData"; }

    const std::string& method() const { return m_method; }
    /// Seconds the task stays valid.
    std::int64_t relativeExpiration() const { return m_relativeExpiration; }
    const TaskPayload& payload() const { return m_payload; }

private:
    std::string m_method;
    std::int64_t m_relativeExpiration;
    TaskPayload m_payload;
};

}  // namespace vitrel::app::models
