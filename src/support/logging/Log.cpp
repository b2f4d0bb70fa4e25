// Placeholder until the logging pipeline lands: lines go to standard error.
#include "support/logging/Log.h"

#include <cstdio>
#include <string>

namespace vitrel::support::logging {

void log(Level, std::string_view message, std::optional<std::string> error) {
    std::fprintf(stderr, "%.*s%s%s\n", int(message.size()), message.data(), error ? "  ERROR: " : "",
                 error ? error->c_str() : "");
}
void TaggedLogger::info(std::string_view tag, std::string_view message) {
    log(Level::Info, std::string(tag) + " " + std::string(message));
}
void TaggedLogger::error(std::string_view tag, std::string_view message) {
    log(Level::Error, std::string(tag) + " " + std::string(message));
}
void logT(std::string_view m, std::source_location) { log(Level::Trace, m); }
void logD(std::string_view m, std::source_location) { log(Level::Debug, m); }
void logI(std::string_view m, std::source_location) { log(Level::Info, m); }
void logE(std::string_view m, std::optional<std::string> e, std::source_location) {
    log(Level::Error, m, std::move(e));
}

}  // namespace vitrel::support::logging
