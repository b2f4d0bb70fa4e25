#pragma once
// The shown entries of the logs viewer as a list model (thousands of rows scroll through
// reused delegates). Rows point into the viewer's entries; filtering inserts and removes rows
// without touching the others.

#include <QtQml/qqmlregistration.h>
#include <vector>

#include "ui/debug/LogEntry.h"
#include "ui/shell/KeyedListModel.h"

namespace vitrel::ui::debug {

class LogEntriesModel : public shell::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the logs viewer's model owns its entries")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,  ///< int: 0 text, 1 request, 2 heading
        TimeRole,                     ///< string: "hh:mm:ss" or empty
        LevelColorRole,               ///< color of the time: red "E", yellow "W", else white
        TextRole,                     ///< string: StyledText of the body (cut, matches marked)
        TextColorRole,                ///< color: white, white at 60 % for lines of the file
        ExpandedRole,                 ///< bool
        ErrorRole,                    ///< bool: a request entry with an error status
    };

    struct Row {
        QString key;
        int entry = 0;
        bool expanded = false;
        QString search;
        bool operator==(const Row&) const = default;
    };

    explicit LogEntriesModel(const std::vector<LogEntry>& entries, QObject* parent = nullptr);

    /// Shows these rows.
    void show(std::vector<Row> rows) { sync(m_rows, std::move(rows)); }
    const std::vector<Row>& rows() const { return m_rows; }

    /// The body text of an entry: the display text (or a request's address) cut to 200
    /// characters, 2 000 when expanded, matches of the search marked bold on red.
    static QString bodyText(const LogEntry& entry, bool expanded, const QString& search);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const std::vector<LogEntry>& m_entries;
    std::vector<Row> m_rows;
};

}  // namespace vitrel::ui::debug
