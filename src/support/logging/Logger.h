#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/logging/Log.h"

namespace vitrel::support::logging {

class LogFilter;
class LogPrinter;
class LogOutput;

/// The application's logger: every event the filter lets through is printed and handed to the
/// output. The registry holds the one in force (see LoggerSetup.h).
class Logger {
public:
    Logger(std::shared_ptr<LogFilter> filter, std::shared_ptr<LogPrinter> printer,
           std::shared_ptr<LogOutput> output);

    /// The message and the error pass LogText::clean first (masking, escaping, the 64 KiB
    /// budget of an event). Never throws: a failing printer or output loses the event, not the
    /// caller's work.
    void log(Level level, std::string_view message,
             std::optional<std::string> error = std::nullopt);

    void trace(std::string_view m, std::optional<std::string> e = {}) {
        log(Level::Trace, m, std::move(e));
    }
    void debug(std::string_view m, std::optional<std::string> e = {}) {
        log(Level::Debug, m, std::move(e));
    }
    void info(std::string_view m, std::optional<std::string> e = {}) {
        log(Level::Info, m, std::move(e));
    }
    void warning(std::string_view m, std::optional<std::string> e = {}) {
        log(Level::Warning, m, std::move(e));
    }
    void error(std::string_view m, std::optional<std::string> e = {}) {
        log(Level::Error, m, std::move(e));
    }
    void fatal(std::string_view m, std::optional<std::string> e = {}) {
        log(Level::Fatal, m, std::move(e));
    }

    const std::shared_ptr<LogOutput>& output() const { return m_output; }

private:
    std::shared_ptr<LogFilter> m_filter;
    std::shared_ptr<LogPrinter> m_printer;
    std::shared_ptr<LogOutput> m_output;
};

}  // namespace vitrel::support::logging
