#pragma once
// One message body from the display's queue: a JSON object with "method" and "data". The data
// is read as UpdateConfigData for "update_config", as CreateTaskData for "create_task", and kept
// unread for any other method.

#include <string>
#include <string_view>
#include <variant>

#include "app/models/queue/CreateTaskData.h"
#include "app/models/queue/UpdateConfigData.h"
#include "support/format/Json.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class RabbitMessage : public support::format::JsonSerializableModel {
public:
    static constexpr const char* kMethodUpdateConfig = "update_config";
    static constexpr const char* kMethodCreateTask = "create_task";
    /// Nesting allowed in the data kept unread.
    static constexpr int kMaxKeptDepth = 256;

    using Data = std::variant<UpdateConfigData, CreateTaskData, support::format::Json>;

    RabbitMessage(std::string method, Data data);

    /// All or nothing: a missing or non-text "method", a missing or non-object "data", or data
    /// that does not read as the record its method asks for throws JsonFormatError.
    static RabbitMessage fromJson(const support::format::Json& json) { return fromValue(json); }
    static RabbitMessage fromValue(support::format::JsonValueRef json);
    /// The same from the message text, read without building a JSON tree first (money keeps
    /// the digits it was written with). Malformed text and invalid UTF-8 throw JsonFormatError.
    static RabbitMessage fromJsonText(std::string_view text);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "RabbitMessage"; }

    const std::string& method() const { return m_method; }
    const Data& data() const { return m_data; }
    /// The task of a "create_task" message, else null.
    const CreateTaskData* task() const { return std::get_if<CreateTaskData>(&m_data); }
    /// The configuration of an "update_config" message, else null.
    const UpdateConfigData* configUpdate() const { return std::get_if<UpdateConfigData>(&m_data); }

    bool isConfigUpdate() const { return m_method == kMethodUpdateConfig; }
    /// A task whose method is a context update.
    bool isGsUpdateContext() const { return task() && task()->isUpdateContext(); }

private:
    std::string m_method;
    Data m_data;
};

}  // namespace vitrel::app::models
