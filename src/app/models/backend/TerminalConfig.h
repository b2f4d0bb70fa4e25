#pragma once
// The terminal configuration of a connect reply; replaced whole when the POS side updates it.

#include <optional>
#include <string>

#include "app/models/backend/TerminalConfigData.h"

namespace vitrel::app::models {

class TerminalConfig : public support::format::JsonSerializableModel {
public:
    explicit TerminalConfig(std::optional<TerminalConfigData> data = std::nullopt);

    /// "data" is optional; the writer leaves it out when absent.
    static TerminalConfig fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TerminalConfig"; }

    const std::optional<TerminalConfigData>& data() const { return m_data; }

    /// A copy with other data.
    TerminalConfig copyWith(std::optional<TerminalConfigData> data) const;

private:
    std::optional<TerminalConfigData> m_data;
};

}  // namespace vitrel::app::models
