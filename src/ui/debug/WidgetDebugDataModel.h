#pragma once
// The payload tree of the debug viewers as a flat list model: per item its title row and its
// values; a list node is a title row that opens and closes its children. With a search text,
// items show only their matching values (every value when the item's name matches), matches
// are marked in the texts, and titles whose match lies further down get a red background.
// Nodes start closed; which are open lives as long as the model.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "support/debug/DebugPayload.h"
#include "ui/shell/KeyedListModel.h"

namespace vitrel::ui::debug {

class DebugPayloadHandle;

class WidgetDebugDataModel : public shell::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    /// The tree shown.
    Q_PROPERTY(vitrel::ui::debug::DebugPayloadHandle* payload READ payload WRITE setPayload NOTIFY
                   payloadChanged)
    /// The search text as typed; matching ignores case.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    enum class RowKind { ItemTitle, Value, ListTitle };
    Q_ENUM(RowKind)

    enum Role {
        KeyRole = Qt::UserRole + 1,  ///< string: the node's path, stable while the payload stays
        KindRole,                    ///< RowKind
        DepthRole,                   ///< int: nesting below the item (0 for its values)
        TextRole,                    ///< string: StyledText with the matches marked
        PlainTextRole,               ///< string: the same without marks
        ColorRole,                   ///< color of the text
        BackgroundRole,              ///< color behind the title; transparent when none
        ExpandedRole,                ///< bool: a list node shows its children
    };

    struct Row {
        QString key;
        RowKind kind = RowKind::Value;
        int depth = 0;
        QString text;
        QString plain;
        QColor color;
        QColor background;
        bool expanded = false;
        bool operator==(const Row&) const = default;
    };

    explicit WidgetDebugDataModel(QObject* parent = nullptr);
    ~WidgetDebugDataModel() override;

    DebugPayloadHandle* payload() const;
    void setPayload(DebugPayloadHandle* payload);
    /// Shows this tree (used where no handle is at hand).
    void setTree(support::debug::DebugPayload payload);
    QString search() const { return m_search; }
    void setSearch(const QString& search);

    /// Opens or closes the list node of that key.
    Q_INVOKABLE void toggle(const QString& key);
    const std::vector<Row>& rows() const { return m_rows; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void payloadChanged();
    void searchChanged();

private:
    void rebuild();

    QPointer<DebugPayloadHandle> m_handle;
    std::optional<support::debug::DebugPayload> m_tree;
    QString m_search;
    QSet<QString> m_open;
    std::vector<Row> m_rows;
};

}  // namespace vitrel::ui::debug
