#pragma once
// One call of the logger before it is printed.

#include <optional>
#include <string>

#include "support/logging/Log.h"

namespace vitrel::support::logging {

/// A log call: its level, the message text and the attached error's text, if any.
struct LogEvent {
    Level level = Level::Info;
    std::string message;
    std::optional<std::string> error;
};

}  // namespace vitrel::support::logging
