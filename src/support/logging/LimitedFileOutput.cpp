/*
 * Appends log events to a file and cuts the file back to its newest rows once the row counter
 * passes the limit. output queues the text and drains the queue through process, which finds the
 * file on first use, appends and trims. A failure drops the file source and starts a waiting
 * period that doubles up to a maximum, during which events are counted and discarded. The first
 * attempt that succeeds afterwards reports the count and ends the outage.
 */
#include "support/logging/LimitedFileOutput.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <source_location>

#include "support/format/PathText.h"
#include "support/logging/FileSource.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/OutputEvent.h"

namespace vitrel::support::logging {

LimitedFileOutput::LimitedFileOutput(FileOutputSettings settings, Clock clock)
    : m_maxRows(std::max(1, settings.maxRows.value_or(kDefaultMaxRows))),
      m_maxEntryLength(std::max(1, settings.maxEntryLength.value_or(kDefaultMaxEntryLength))),
      m_trimFraction(kDefaultTrimFraction),
      m_clock(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {
    if (settings.trimFraction && std::isfinite(*settings.trimFraction))
        m_trimFraction = std::clamp(*settings.trimFraction, 0.0, 1.0);
    // The small epsilon keeps 500 × 0.8 at 400 whatever the rounding of 1 − 0.2.
    m_keepRows = int(std::floor(double(m_maxRows) * (1.0 - m_trimFraction) + 1e-9));
    // A fraction of 1 keeps no rows, so a trim empties the file; a fraction of 0 keeps the full
    // limit.
    m_keepRows = std::clamp(m_keepRows, 0, m_maxRows);
}

LimitedFileOutput::~LimitedFileOutput() = default;

std::string LimitedFileOutput::cutEntry(std::string text, int maxLength) {
    // A text never has more code points than bytes, so one that fits in bytes needs no counting.
    if (maxLength < 0 || text.size() <= std::size_t(maxLength)) return text;
    int points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte that is not a continuation byte starts a code point.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls just before the first code point too many. "añb" is four bytes; with a
            // limit of 2, "b" at index 3 finds two points counted, and the resize to 3 keeps "añ"
            // whole.
            if (points == maxLength) {
                text.resize(i);
                return text;
            }
            ++points;
        }
    }
    return text;
}

void LimitedFileOutput::output(const OutputEvent& event) {
    m_waiting.push_back(event.text());
    // A call made while an event is being written only queues its text. The outer loop picks it up
    // later, which keeps the order and avoids recursion.
    if (m_busy) return;
    m_busy = true;
    while (!m_waiting.empty()) {
        std::string text = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_silent && m_clock() < m_retryAt) {
            ++m_dropped;
            continue;
        }
        // Cleared before the attempt so that, afterwards, it tells whether fail ran this time.
        // process can fail without throwing, so the absence of an exception would not prove
        // success.
        m_silent = false;
        try {
            process(text);
        } catch (const std::exception& e) {
            fail(std::string("Error while writing file: ") + e.what());
        } catch (...) {
            fail("Error while writing file: unknown error");
        }
        if (!m_silent && m_failed) recovered();
    }
    m_busy = false;
}

void LimitedFileOutput::process(const std::string& text) {
    // locate has already gone through fail when it returns false, so nothing is reported here.
    if (!m_source && !locate()) return;

    std::string entry = cutEntry(text, m_maxEntryLength);
    entry += '\n';
    m_source->append(entry);
    const int rows = m_source->rowCounter();
    // Stays at INT_MAX, because adding one there would overflow a signed int.
    m_source->setRowCounter(rows == INT_MAX ? rows : rows + 1);

    if (m_source->rowCounter() > m_maxRows) {
        std::vector<std::string> kept;
        try {
            kept = m_source->readLastLines(std::size_t(m_keepRows));
        } catch (const FileSourceError& e) {
            // Writing back what could not be read would wipe the file: leave it as it is.
            fail(std::string("Error while reading file: ") + e.what());
            // fail has reset m_source, so going on to the rewrite would dereference null.
            return;
        }
        m_source->writeLines(kept);
        m_source->setRowCounter(int(kept.size()));
    }
}

bool LimitedFileOutput::locate() {
    const auto folder = dataFolder();
    const char* where = std::source_location::current().function_name();
    if (folder.empty()) {
        fail(std::string("Error while wait for file the application data folder is not set ") +
             where);
        return false;
    }
    if (!QFileInfo(QString::fromStdU16String(folder.u16string())).isDir()) {
        fail("Error while wait for file no such folder: " + support::format::pathToUtf8(folder) +
             " " + where);
        return false;
    }
    auto source = std::make_shared<FileSource>(folder / kFileName, 0);
    if (source->exists()) {
        // Rows left by an earlier run count towards the limit too.
        const std::size_t rows = source->countLines();
        source->setRowCounter(int(std::min<std::size_t>(rows, INT_MAX)));
    }
    m_source = std::move(source);
    return true;
}

void LimitedFileOutput::fail(const std::string& message) {
    ++m_dropped;
    m_silent = true;
    // The file is located again at the next try: the folder may come back, the file be replaced.
    m_source.reset();
    // The first failure waits the initial delay, and each further one doubles it up to the
    // maximum. recovered sets it to zero, so the next outage starts from the initial delay again.
    m_retryDelay =
        m_retryDelay.count() == 0 ? kRetryInitial : std::min(m_retryDelay * 2, kRetryMaximum);
    m_retryAt = m_clock() + m_retryDelay;
    if (m_failed) return;  // one report per outage
    m_failed = true;
    std::printf("%s (the log file is tried again later)\n", message.c_str());
    std::fflush(stdout);
}

void LimitedFileOutput::recovered() {
    std::printf("Log file writable again; %zu events were not written to it\n", m_dropped);
    std::fflush(stdout);
    m_failed = false;
    m_dropped = 0;
    m_retryDelay = std::chrono::milliseconds{0};
}

}  // namespace vitrel::support::logging
