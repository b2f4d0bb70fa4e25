#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "support/logging/LogOutput.h"

namespace vitrel::support::logging {

class FileSource;

/// Settings of the file output; an absent value takes the default.
struct FileOutputSettings {
    std::optional<int> maxRows;
    std::optional<int> maxEntryLength;
    std::optional<double> trimFraction;
};

/// The size-limited log file "app_logs.txt" in the data folder. Each event becomes one entry
/// (cut to the maximum entry length) appended to the file; when the file grows past the maximum
/// row count it is rewritten with only its newest rows, maximum × (1 − trim fraction).
///
/// Events are handled strictly one after another, in event order: one that arrives while another
/// is being written (a log call made from inside the write) waits for it. The file is located at
/// the first event, and its rows are recounted then. A failure to locate, read for a trim or write
/// the file is printed once to standard output and the output drops every later event.
class LimitedFileOutput final : public LogOutput {
public:
    static constexpr int kDefaultMaxRows = 500;
    static constexpr int kDefaultMaxEntryLength = 5000;
    static constexpr double kDefaultTrimFraction = 0.2;
    static constexpr const char* kFileName = "app_logs.txt";

    explicit LimitedFileOutput(FileOutputSettings settings = {});
    ~LimitedFileOutput() override;

    void output(const OutputEvent& event) override;

    int maxRows() const { return m_maxRows; }
    int maxEntryLength() const { return m_maxEntryLength; }
    double trimFraction() const { return m_trimFraction; }
    FileOutputSettings settings() const { return {m_maxRows, m_maxEntryLength, m_trimFraction}; }

    /// The file once located by the first event, else null.
    std::shared_ptr<const FileSource> fileSource() const { return m_source; }
    /// True once a failure has switched the output off.
    bool isSilent() const { return m_silent; }

    /// The first `maxLength` characters (code points) of UTF-8 text.
    static std::string cutEntry(std::string text, int maxLength);

private:
    void process(const std::string& text);
    bool locate();
    void fail(const std::string& message);

    int m_maxRows;
    int m_maxEntryLength;
    double m_trimFraction;
    int m_keepRows;
    std::shared_ptr<FileSource> m_source;
    std::deque<std::string> m_waiting;
    bool m_busy = false;
    bool m_silent = false;
};

}  // namespace vitrel::support::logging
