/*
 * Gathers log lines into one list, newest first, and narrows it by include and exclude texts and a
 * search. open collects the lines and passes them to openLines, which fills m_entries and the
 * parallel m_expanded; filter then hands the model rows that carry indexes into m_entries. A
 * change to the filter texts or to an open flag runs filter again. The per-row actions go the
 * other way, from shown row to entry, so a row number holds only for the rows shown at that
 * moment.
 */
#include "ui/debug/ScreenLogsModel.h"

#include <QDateTime>
#include <QJSEngine>
#include <QSet>
#include <algorithm>

#include "support/logging/FileSource.h"
#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LimitedFileOutput.h"
#include "support/logging/Log.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/debug/DebugFiles.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/debug/LogEntriesModel.h"

namespace vitrel::ui::debug {

using support::registry::ServiceRegistry;

// The header repeats the length as its own number. If the two drifted apart, openLines would by
// default cut buffered lines differently from the file and no longer recognise their copies there.
static_assert(ScreenLogsModel::kFileMaxEntryLength ==
              support::logging::LimitedFileOutput::kDefaultMaxEntryLength);

ScreenLogsModel::ScreenLogsModel(QObject* parent)
    : QObject(parent), m_model(new LogEntriesModel(m_entries, this)) {}

ScreenLogsModel::~ScreenLogsModel() = default;

void ScreenLogsModel::open() {
    auto& registry = ServiceRegistry::instance();
    QStringList buffer;
    if (registry.isRegistered<support::logging::LimitedConsoleOutput>()) {
        for (const auto& event : registry.get<support::logging::LimitedConsoleOutput>()->getCash())
            buffer << QString::fromStdString(event.text());
    }
    QStringList file;
    int maxRows = support::logging::LimitedFileOutput::kDefaultMaxRows;
    int maxEntryLength = kFileMaxEntryLength;
    // A failure here costs only the file's part: the buffer is already copied and openLines still
    // runs, with whatever limits were read before the exception.
    try {
        if (registry.isRegistered<support::logging::LimitedFileOutput>()) {
            const auto output = registry.get<support::logging::LimitedFileOutput>();
            maxRows = output->maxRows();
            maxEntryLength = output->maxEntryLength();
            const support::logging::FileSource source(support::logging::logFilePath());
            for (const auto& line : source.readLines()) file << QString::fromStdString(line);
        }
    } catch (const std::exception& e) {
        // The buffer was copied earlier, so this message is not among the entries of the current
        // opening.
        support::logging::log(support::logging::Level::Error, "ScreenLogs", std::string(e.what()));
    }
    openLines(buffer, file, maxRows, maxEntryLength);
}

void ScreenLogsModel::openLines(const QStringList& bufferLines, QStringList fileLines,
                                int fileMaxRows, int fileMaxEntryLength) {
    // The file holds this session's events too (written as they happened, or handed over when
    // the file was switched on): each event is listed once, from the buffer.
    QSet<QString> buffered;
    // Compares whole texts in the file's cut form. With a limit of 5000, a 6000-character buffered
    // line is looked up by its cut text, while the list below still gets it in full.
    for (const auto& line : bufferLines) {
        buffered.insert(QString::fromStdString(
            support::logging::LimitedFileOutput::cutEntry(line.toStdString(), fileMaxEntryLength)));
    }
    fileLines.removeIf([&](const QString& line) { return buffered.contains(line); });
    m_entries.clear();
    m_entries.reserve(std::size_t(bufferLines.size() + fileLines.size() + 2));
    for (auto it = bufferLines.crbegin(); it != bufferLines.crend(); ++it)
        m_entries.push_back(LogEntry::fromLine(*it, false));
    if (!fileLines.isEmpty()) {
        m_entries.push_back(
            LogEntry::title(QStringLiteral("Old session logs\nLines count[%1]\nMax Cash Size[%2]")
                                .arg(fileLines.size())
                                .arg(fileMaxRows)));
        for (auto it = fileLines.crbegin(); it != fileLines.crend(); ++it)
            m_entries.push_back(LogEntry::fromLine(*it, true));
    }
    // The count is taken before this heading is added, but includes the other one: 3 buffered and
    // 2 remaining file lines give 3 + 1 + 2 = 6.
    m_entries.push_back(
        LogEntry::title(QStringLiteral("Logs End\nLines count[%1]\nMax Cash Size[%2]")
                            .arg(m_entries.size())
                            .arg(kBufferCapacity)));
    // Must follow the last push_back and precede filter, which reads one flag per entry. Loading
    // again closes every entry.
    m_expanded.assign(m_entries.size(), false);
    const QString request = QStringLiteral("request");
    // Either list may already hold the text from an earlier load; checking both keeps a text from
    // being included and excluded at once.
    if (!m_excludes.contains(request) && !m_includes.contains(request)) m_includes << request;
    filter();
    Q_EMIT loaded();
    Q_EMIT filtersChanged();
}

// Replaces the chips only. Filters are kept by text, so one set through a former chip stays in
// force; filtersChanged is sent because chipStates is worked out from the chips.
void ScreenLogsModel::setChips(const QStringList& chips) {
    if (m_chips == chips) return;
    m_chips = chips;
    Q_EMIT chipsChanged();
    Q_EMIT filtersChanged();
}

QStringList ScreenLogsModel::chipStates() const {
    QStringList states;
    for (const auto& chip : m_chips) {
        const QString text = chip.toLower();
        states << (m_includes.contains(text)   ? QStringLiteral("include")
                   : m_excludes.contains(text) ? QStringLiteral("exclude")
                                               : QString());
    }
    return states;
}

// An unfilled chip becomes an include; a filled one, whichever way, is cleared. So include turns
// to exclude only through the unfilled state, by a tap and then a long press.
void ScreenLogsModel::tapChip(int index) {
    if (index < 0 || index >= m_chips.size()) return;
    const QString text = m_chips[index].toLower();
    if (m_includes.contains(text))
        m_includes.removeAll(text);
    else if (m_excludes.contains(text))
        m_excludes.removeAll(text);
    else
        m_includes << text;
    filter();
    Q_EMIT filtersChanged();
}

void ScreenLogsModel::longPressChip(int index) {
    if (index < 0 || index >= m_chips.size()) return;
    const QString text = m_chips[index].toLower();
    if (m_includes.contains(text))
        m_includes.removeAll(text);
    else if (m_excludes.contains(text))
        m_excludes.removeAll(text);
    else
        m_excludes << text;
    filter();
    Q_EMIT filtersChanged();
}

// Compares in lower case, so going from "Error" to "error" neither filters again nor emits.
void ScreenLogsModel::setSearch(const QString& search) {
    const QString lower = search.toLower();
    if (m_search == lower) return;
    m_search = lower;
    filter();
    Q_EMIT filtersChanged();
}

// An entry passes if it contains at least one include (or there are none), no exclude, and the
// search text if there is one. With includes "a" and "b" either is enough, but a single exclude
// hides the entry. Headings take the same test.
void ScreenLogsModel::filter() {
    std::vector<LogEntriesModel::Row> rows;
    rows.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QString text = m_entries[i].display.toLower();
        if (!m_includes.isEmpty() &&
            std::none_of(m_includes.begin(), m_includes.end(),
                         [&](const QString& f) { return text.contains(f); }))
            continue;
        if (std::any_of(m_excludes.begin(), m_excludes.end(),
                        [&](const QString& f) { return text.contains(f); }))
            continue;
        if (!m_search.isEmpty() && !text.contains(m_search)) continue;
        // The key is the entry's place in m_entries, not its shown row, so it stays the same while
        // filters change.
        rows.push_back({QString::number(i), int(i), m_expanded[i], m_search});
    }
    m_model->show(std::move(rows));
}

// Translates a shown row to its entry, null when out of range. The pointer goes into m_entries and
// is valid only until the next openLines.
const LogEntry* ScreenLogsModel::shownEntry(int row) const {
    const auto& rows = m_model->rows();
    if (row < 0 || row >= int(rows.size())) return nullptr;
    return &m_entries[std::size_t(rows[std::size_t(row)].entry)];
}

// The flag is kept per entry, so an entry hidden by a filter comes back open or closed as it was
// left.
void ScreenLogsModel::toggle(int row) {
    const auto& rows = m_model->rows();
    if (row < 0 || row >= int(rows.size())) return;
    const auto entry = std::size_t(rows[std::size_t(row)].entry);
    m_expanded[entry] = !m_expanded[entry];
    filter();
}

void ScreenLogsModel::copy(int row) {
    if (const auto* entry = shownEntry(row)) DebugFiles().copyText(entry->raw);
}

QString ScreenLogsModel::share(int row) {
    const auto* entry = shownEntry(row);
    if (!entry) return {};
    return DebugFiles().save(
        QStringLiteral("log-line-%1.txt").arg(QDateTime::currentMSecsSinceEpoch()), entry->raw);
}

// Walks m_entries in list order, so the text runs newest first and ignores the filters.
QString ScreenLogsModel::exportText() const {
    QString text;
    for (const auto& entry : m_entries) text += entry.raw + "\n";
    return text;
}

QString ScreenLogsModel::exportAll() {
    return DebugFiles().save(QStringLiteral("logs-%1.txt").arg(QDateTime::currentMSecsSinceEpoch()),
                             exportText());
}

DebugPayloadHandle* ScreenLogsModel::requestPayload(int row) const {
    const auto* entry = shownEntry(row);
    if (!entry || entry->kind != LogEntry::Kind::Request) return nullptr;
    // Each call makes a new handle without a parent; JavaScript ownership lets the QML engine's
    // garbage collector delete it once nothing there refers to it.
    auto* handle = new DebugPayloadHandle(entry->requestPayload());
    QJSEngine::setObjectOwnership(handle, QJSEngine::JavaScriptOwnership);
    return handle;
}

bool ScreenLogsModel::isRequest(int row) const {
    const auto* entry = shownEntry(row);
    return entry && entry->kind == LogEntry::Kind::Request;
}

}  // namespace vitrel::ui::debug
