#include "support/logging/Logger.h"

#include <algorithm>
#include <cstdio>

#include "support/logging/LogEvent.h"
#include "support/logging/LogFilter.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/LogText.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/OutputEvent.h"

namespace vitrel::support::logging {

Logger::Logger(std::shared_ptr<LogFilter> filter, std::shared_ptr<LogPrinter> printer,
               std::shared_ptr<LogOutput> output)
    : m_filter(std::move(filter)), m_printer(std::move(printer)), m_output(std::move(output)) {}

void Logger::log(Level level, std::string_view message, std::optional<std::string> error) {
    try {
        // Every text enters the pipeline here: masked, one line, within the event's budget.
        std::optional<std::string> cleanError;
        if (error) cleanError = LogText::clean(*error, LogText::kMaxErrorBytes);
        const std::size_t errorBytes = cleanError ? cleanError->size() : 0;
        LogEvent event{level,
                       LogText::clean(message, LogText::kMaxEventBytes -
                                                   std::min(errorBytes, LogText::kMaxErrorBytes)),
                       std::move(cleanError)};
        if (m_filter && !m_filter->shouldLog(event)) return;
        if (!m_printer) return;
        OutputEvent out{level, m_printer->print(event)};
        // Errors always reach standard error: an operator who started the display by hand sees
        // why it fails even without the mirror; the mirror carries what stderrThreshold asks.
        if (level >= stderrThreshold()) {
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
