#include "support/logging/Logger.h"

#include <cstdio>

#include "support/logging/LogEvent.h"
#include "support/logging/LogFilter.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/OutputEvent.h"

namespace vitrel::support::logging {

Logger::Logger(std::shared_ptr<LogFilter> filter, std::shared_ptr<LogPrinter> printer,
               std::shared_ptr<LogOutput> output)
    : m_filter(std::move(filter)), m_printer(std::move(printer)), m_output(std::move(output)) {}

void Logger::log(Level level, std::string_view message, std::optional<std::string> error) {
    try {
        LogEvent event{level, std::string(message), std::move(error)};
        if (m_filter && !m_filter->shouldLog(event)) return;
        if (!m_printer) return;
        OutputEvent out{level, m_printer->print(event)};
        // Errors always reach standard error: an operator who started the display by hand sees
        // why it fails even without the mirror.
        if (stderrMirror() || level >= Level::Error) {
            for (const auto& line : out.lines) {
                std::fwrite(line.data(), 1, line.size(), stderr);
                std::fputc('\n', stderr);
            }
            std::fflush(stderr);
        }
        if (m_output) m_output->output(out);
    } catch (...) {
    }
}

}  // namespace vitrel::support::logging
