#pragma once
// Settings the POS side gives the display: session time-out and the settings PIN (a secret).

#include <cstdint>
#include <optional>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class TerminalConfigData : public support::format::JsonSerializableModel {
public:
    TerminalConfigData(std::optional<std::int64_t> sessionTimeoutMinutes,
                       std::optional<std::string> settingsPin);

    /// Both keys are optional; the writer leaves out each absent value.
    static TerminalConfigData fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TerminalConfigData"; }

    const std::optional<std::int64_t>& sessionTimeoutMinutes() const {
        return m_sessionTimeoutMinutes;
    }
    const std::optional<std::string>& settingsPin() const { return m_settingsPin; }

private:
    std::optional<std::int64_t> m_sessionTimeoutMinutes;
    std::optional<std::string> m_settingsPin;
};

}  // namespace vitrel::app::models
