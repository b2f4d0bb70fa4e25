#pragma once
// The logging calls every module uses. Lines go through the logger registered in the service
// registry (see LoggerSetup.h), looked up at each call; when none is registered, the calls do
// nothing. The calls never throw. A call made off the UI thread is carried over to it.

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace vitrel::support::logging {

enum class Level { Trace, Debug, Info, Warning, Error, Fatal };

/// Writes one event through the registered logger, the message unchanged.
void log(Level level, std::string_view message, std::optional<std::string> error = std::nullopt);

/// Tagged calls: the line reads "<tag> <message>" (after LoggerTools::modifyLogMessage).
struct TaggedLogger {
    static void info(std::string_view tag, std::string_view message);
    static void error(std::string_view tag, std::string_view message);
};

/// Caller-stamped calls: the line reads "[Class.method] <message>" (see CallerName.h), the
/// message passed through LoggerTools::modifyLogMessage.
void logT(std::string_view message, std::source_location where = std::source_location::current());
void logD(std::string_view message, std::source_location where = std::source_location::current());
void logI(std::string_view message, std::source_location where = std::source_location::current());
void logE(std::string_view message, std::optional<std::string> error = std::nullopt,
          std::source_location where = std::source_location::current());

}  // namespace vitrel::support::logging
