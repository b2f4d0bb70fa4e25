#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/logging/Log.h"
#include "support/logging/LogPrinter.h"

namespace vitrel::support::logging {

/// Prints an event as one line: "<local time> <label> <message>[  ERROR: <error>]". Line breaks
/// inside the message stay in the line; nothing is wrapped or coloured.
class SupportPrinter final : public LogPrinter {
public:
    std::vector<std::string> print(const LogEvent& event) override;

    /// The line of an event logged at the given moment.
    static std::string line(const LogEvent& event, std::chrono::system_clock::time_point at);
    /// "yyyy-MM-dd HH:mm:ss.mmm" in local time, followed by three digits of microseconds when
    /// these are not zero.
    static std::string formatTime(std::chrono::system_clock::time_point at);
    /// "[T]", "[D]", "[I]", "[W]", "[E]" or "[FATAL]".
    static std::string_view label(Level level);
};

}  // namespace vitrel::support::logging
