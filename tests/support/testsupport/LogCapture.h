#pragma once
// A logger that keeps every event, registered in the service registry for the life of the
// capture's owner (a registry reset drops it); and the lines the real logging pipeline keeps.

#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/logging/Log.h"
#include "support/logging/LogEvent.h"

namespace vitrel::testsupport {

class LogCapture {
public:
    /// Registers the recording logger, replacing any registered one.
    LogCapture();

    const std::vector<support::logging::LogEvent>& events() const;
    /// Events whose message contains the text (at the level, when one is given).
    std::vector<support::logging::LogEvent> matching(
        const std::string& text, std::optional<support::logging::Level> level = std::nullopt) const;
    /// The messages of matching().
    std::vector<std::string> messages(
        const std::string& text, std::optional<support::logging::Level> level = std::nullopt) const;
    /// Lines "<message> | <error>" (or just the message) that contain the text, in either part.
    std::vector<std::string> lines(const std::string& text) const;
    /// Every line as lines() writes it, one a line: for failure output and searches for leaked
    /// secrets.
    std::string all() const;
    void clear();

private:
    struct Printer;
    std::shared_ptr<Printer> m_printer;
};

/// The lines the registered LimitedConsoleOutput keeps (the pipeline of LoggerSetup), oldest
/// first.
QStringList consoleBufferLines();

}  // namespace vitrel::testsupport
