/*
 * Records log events by putting a printer of its own into a real Logger, which it registers for
 * the whole process. The printer is shared between the capture and that logger, so the queries
 * read the very list that logging appends to.
 */
#include "testsupport/LogCapture.h"

#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/Logger.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::testsupport {

using support::logging::Level;
using support::logging::LogEvent;

// Keeps the event at the printing stage, before any output, with its level and error still
// separate from the text.
struct LogCapture::Printer : support::logging::LogPrinter {
    std::vector<LogEvent> events;
    std::vector<std::string> print(const LogEvent& event) override {
        events.push_back(event);
        return {event.message};
    }
};

namespace {
// Drops the printed lines, so captured logging does not reach the test's own output.
struct NullOutput : support::logging::LogOutput {
    void output(const support::logging::OutputEvent&) override {}
};

// With message "save failed" and error "disk full" this gives "save failed | disk full";
// lines("disk") finds it, but matching("disk") does not, as it searches the message alone.
std::string lineOf(const LogEvent& e) {
    return e.message + (e.error ? " | " + *e.error : std::string());
}
}  // namespace

LogCapture::LogCapture() : m_printer(std::make_shared<Printer>()) {
    support::registry::ServiceRegistry::instance().registerSingleton<support::logging::Logger>(
        std::make_shared<support::logging::Logger>(
            std::make_shared<support::logging::LogFilterAll>(), m_printer,
            std::make_shared<NullOutput>()));
}

// A reference to the live list: later logging adds to it and clear() empties it, so copy what must
// last.
const std::vector<LogEvent>& LogCapture::events() const {
    return m_printer->events;
}

std::vector<LogEvent> LogCapture::matching(const std::string& text,
                                           std::optional<Level> level) const {
    std::vector<LogEvent> out;
    for (const auto& e : m_printer->events)
        if ((!level || e.level == *level) && e.message.find(text) != std::string::npos)
            out.push_back(e);
    return out;
}

std::vector<std::string> LogCapture::messages(const std::string& text,
                                              std::optional<Level> level) const {
    std::vector<std::string> out;
    for (const auto& e : matching(text, level)) out.push_back(e.message);
    return out;
}

std::vector<std::string> LogCapture::lines(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& e : m_printer->events)
        if (auto line = lineOf(e); line.find(text) != std::string::npos)
            out.push_back(std::move(line));
    return out;
}

std::string LogCapture::all() const {
    std::string out;
    for (const auto& e : m_printer->events) out += lineOf(e) + "\n";
    return out;
}

void LogCapture::clear() {
    m_printer->events.clear();
}

QStringList consoleBufferLines() {
    QStringList lines;
    // Needs a LimitedConsoleOutput in the registry; LogCapture does not register one.
    const auto buffer = support::registry::ServiceRegistry::instance()
                            .get<support::logging::LimitedConsoleOutput>();
    for (const auto& e : buffer->getCash()) lines << QString::fromStdString(e.text());
    return lines;
}

}  // namespace vitrel::testsupport
