#pragma once
// The logs viewer's view-model: the buffered log lines and, when the log file is on, the
// file's lines, newest first, with two headings; include and exclude filters from the chips
// ("request" included from the start), a search, and per entry open/close, copy, share and the
// request's payload tree. Export writes every entry, not only the shown ones.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <vector>

#include "ui/debug/LogEntry.h"

namespace vitrel::ui::debug {

class DebugPayloadHandle;
class LogEntriesModel;

class ScreenLogsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The chip texts, given by the opener.
    Q_PROPERTY(QStringList chips READ chips WRITE setChips NOTIFY chipsChanged)
    /// Per chip: "include" (green), "exclude" (red) or "" (no fill).
    Q_PROPERTY(QStringList chipStates READ chipStates NOTIFY filtersChanged)
    /// The search text; stored lower-case.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtersChanged)
    /// The shown entries.
    Q_PROPERTY(vitrel::ui::debug::LogEntriesModel* entries READ entries CONSTANT)
    /// Number of entries, shown or not.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY loaded)

public:
    static constexpr int kBufferCapacity = 1000;
    /// The file output's entry length (LimitedFileOutput's default).
    static constexpr int kFileMaxEntryLength = 5000;

    explicit ScreenLogsModel(QObject* parent = nullptr);
    ~ScreenLogsModel() override;

    /// Reads the buffer and the log file into entries, adds the include filter "request" and
    /// filters. Called once when the screen opens.
    Q_INVOKABLE void open();
    /// The same from given lines (buffer lines oldest first, file lines oldest first). A file
    /// line that is a buffered line (as the file keeps it, cut to `fileMaxEntryLength`) is left
    /// out: the file holds the session's events too.
    void openLines(const QStringList& bufferLines, QStringList fileLines, int fileMaxRows,
                   int fileMaxEntryLength = kFileMaxEntryLength);

    Q_INVOKABLE void tapChip(int index);
    Q_INVOKABLE void longPressChip(int index);
    Q_INVOKABLE void toggle(int row);
    /// The raw line of the shown row to the clipboard, toast "Скопировано".
    Q_INVOKABLE void copy(int row);
    /// The raw line of the shown row saved as a file; gives its path (empty on failure).
    Q_INVOKABLE QString share(int row);
    /// Every entry's raw text, each followed by "\n", saved as "logs-<ms>.txt"; gives its path.
    Q_INVOKABLE QString exportAll();
    /// The tree of the request entry of that shown row (null for other entries).
    Q_INVOKABLE vitrel::ui::debug::DebugPayloadHandle* requestPayload(int row) const;
    /// Whether the shown row is a request entry.
    Q_INVOKABLE bool isRequest(int row) const;

    QStringList chips() const { return m_chips; }
    void setChips(const QStringList& chips);
    QStringList chipStates() const;
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    LogEntriesModel* entries() const { return m_model; }
    int totalCount() const { return int(m_entries.size()); }
    const std::vector<LogEntry>& allEntries() const { return m_entries; }
    QStringList includes() const { return m_includes; }
    QStringList excludes() const { return m_excludes; }
    /// The text exportAll writes.
    QString exportText() const;

Q_SIGNALS:
    void chipsChanged();
    void filtersChanged();
    void loaded();

private:
    void filter();
    const LogEntry* shownEntry(int row) const;

    QStringList m_chips;
    QStringList m_includes;
    QStringList m_excludes;
    QString m_search;
    std::vector<LogEntry> m_entries;
    std::vector<bool> m_expanded;
    LogEntriesModel* m_model;
};

}  // namespace vitrel::ui::debug
