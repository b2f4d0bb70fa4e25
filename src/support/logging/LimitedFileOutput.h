#pragma once

#include <chrono>
#include <deque>
#include <functional>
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
/// the first event, and its rows are recounted then.
///
/// A failure to locate, read for a trim or write the file (a virus scanner or a viewer holding
/// it) loses that event and is printed once to standard output; events that come during the
/// back-off that follows (1 s, doubling up to 5 min) are dropped and counted, and the first one
/// after it tries again. The first success after a failure prints how many events were lost.
class LimitedFileOutput final : public LogOutput {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRetryInitial{1000};
    static constexpr std::chrono::milliseconds kRetryMaximum{5 * 60 * 1000};

    static constexpr int kDefaultMaxRows = 500;
    static constexpr int kDefaultMaxEntryLength = 5000;
    static constexpr double kDefaultTrimFraction = 0.2;
    static constexpr const char* kFileName = "app_logs.txt";

    explicit LimitedFileOutput(FileOutputSettings settings = {}, Clock clock = {});
    ~LimitedFileOutput() override;

    void output(const OutputEvent& event) override;

    int maxRows() const { return m_maxRows; }
    int maxEntryLength() const { return m_maxEntryLength; }
    double trimFraction() const { return m_trimFraction; }
    FileOutputSettings settings() const { return {m_maxRows, m_maxEntryLength, m_trimFraction}; }

    /// The file once located by the first event, else null.
    std::shared_ptr<const FileSource> fileSource() const { return m_source; }
    /// True from a failure until the next successful write.
    bool isSilent() const { return m_silent; }
    /// Events lost since the last successful write.
    std::size_t dropped() const { return m_dropped; }
    /// The wait after the latest failure.
    std::chrono::milliseconds retryDelay() const { return m_retryDelay; }

    /// The first `maxLength` characters (code points) of UTF-8 text.
    static std::string cutEntry(std::string text, int maxLength);

private:
    void process(const std::string& text);
    bool locate();
    void fail(const std::string& message);
    void recovered();

    int m_maxRows;
    int m_maxEntryLength;
    double m_trimFraction;
    int m_keepRows;
    std::shared_ptr<FileSource> m_source;
    std::deque<std::string> m_waiting;
    bool m_busy = false;
    bool m_silent = false;
    bool m_failed = false;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_retryAt{};
    std::chrono::milliseconds m_retryDelay{0};
    std::size_t m_dropped = 0;
};

}  // namespace vitrel::support::logging
