/*
 * Serves log entries to the list's delegates, each row naming its entry by index and adding its
 * own expanded state and search text. The entries are held by reference, so their vector must
 * outlive the model, and the indexes in the rows must stay valid for it.
 */
#include "ui/debug/LogEntriesModel.h"

#include "ui/debug/DebugText.h"

namespace vitrel::ui::debug {

LogEntriesModel::LogEntriesModel(const std::vector<LogEntry>& entries, QObject* parent)
    : KeyedListModel(parent), m_entries(entries) {}

QString LogEntriesModel::bodyText(const LogEntry& entry, bool expanded, const QString& search) {
    const QString& text = entry.kind == LogEntry::Kind::Request ? entry.url : entry.display;
    // The cut comes before the marking, since cutting finished markup could split a tag; a match
    // that reaches past the cut is not marked.
    return highlighted(text.left(expanded ? 2000 : 200), search, true);
}

QVariant LogEntriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& row = m_rows[std::size_t(index.row())];
    const LogEntry& entry = m_entries[std::size_t(row.entry)];
    switch (role) {
        case KindRole:
            return int(entry.kind);
        case TimeRole:
            return entry.time;
        case LevelColorRole:
            return entry.levelColor();
        case TextRole:
            return bodyText(entry, row.expanded, row.search);
        case TextColorRole:
            // For requests the colour tells failure (red) from the rest (blue), and whether the
            // line came from the file plays no part.
            if (entry.kind == LogEntry::Kind::Request)
                return entry.error ? QColor(Qt::red) : QColor(0x42, 0x8b, 0xff);
            return entry.fromFile ? QColor(255, 255, 255, 153) : QColor(Qt::white);
        case ExpandedRole:
            return row.expanded;
        case ErrorRole:
            return entry.error;
        default:
            return {};
    }
}

QHash<int, QByteArray> LogEntriesModel::roleNames() const {
    return {{KindRole, "kind"},     {TimeRole, "time"},           {LevelColorRole, "levelColor"},
            {TextRole, "bodyText"}, {TextColorRole, "textColor"}, {ExpandedRole, "expanded"},
            {ErrorRole, "error"}};
}

}  // namespace vitrel::ui::debug
