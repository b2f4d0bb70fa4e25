/*
 * Flattens a tree of debug values into list rows, with search highlighting and nodes that open and
 * close. A new tree, a new search text or a toggle each leads to rebuild, which makes the complete
 * row list from m_tree, m_search and m_open and passes it to sync together with m_rows. data then
 * only reads the finished rows. Open nodes are remembered by position keys, so m_open has meaning
 * only for the current tree.
 */
#include "ui/debug/WidgetDebugDataModel.h"

#include "support/debug/DebugValueList.h"
#include "support/debug/DebugValueSimple.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/debug/DebugText.h"

#include <algorithm>
#include <functional>

namespace vitrel::ui::debug {

using support::debug::DebugValue;
using support::debug::DebugValueList;
using support::debug::DebugValuePtr;
using support::debug::DebugValueSimple;

namespace {

const QColor kWhite(255, 255, 255);
// The fourth number is alpha out of 255: 0.54 × 255 = 137.7, rounded to 138.
const QColor kValue(255, 255, 255, 138);    // white at 54 %
const QColor kListTitle(255, 255, 0, 204);  // yellow at 80 %
const QColor kRedText(255, 0, 0, 204);      // red at 80 %
const QColor kRedBehind(255, 0, 0, 77);     // red at 30 %
const QColor kNone(Qt::transparent);

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

WidgetDebugDataModel::WidgetDebugDataModel(QObject* parent) : KeyedListModel(parent) {}

WidgetDebugDataModel::~WidgetDebugDataModel() = default;

DebugPayloadHandle* WidgetDebugDataModel::payload() const {
    return m_handle.data();
}

// The open keys are dropped because they are positions: "i0.v1" would otherwise open an unrelated
// node of the new tree. rebuild works from m_tree alone, so a null payload simply gives an empty
// list.
void WidgetDebugDataModel::setPayload(DebugPayloadHandle* payload) {
    if (m_handle == payload) return;
    m_handle = payload;
    m_open.clear();
    if (payload)
        m_tree = payload->payload();
    else
        m_tree.reset();
    rebuild();
    Q_EMIT payloadChanged();
}

// Leaves the handle as it is and emits no payloadChanged, so payload() does not reflect a tree
// given this way.
void WidgetDebugDataModel::setTree(support::debug::DebugPayload payload) {
    m_tree = std::move(payload);
    m_open.clear();
    rebuild();
}

void WidgetDebugDataModel::setSearch(const QString& search) {
    if (m_search == search) return;
    m_search = search;
    rebuild();
    Q_EMIT searchChanged();
}

// The key is not checked against the rows; rebuild asks m_open only about list nodes, so toggling
// any other key changes nothing visible.
void WidgetDebugDataModel::toggle(const QString& key) {
    if (m_open.contains(key))
        m_open.remove(key);
    else
        m_open.insert(key);
    rebuild();
}

void WidgetDebugDataModel::rebuild() {
    std::vector<Row> next;
    if (m_tree) {
        const std::string search = m_search.toStdString();
        const bool searching = !m_search.isEmpty();
        // Adds a value's row and then, for an open list, its children, so a parent stands directly
        // above its subtree. It is a std::function because the lambda has to call itself by name.
        std::function<void(const DebugValuePtr&, const QString&, int)> addValue =
            [&](const DebugValuePtr& value, const QString& key, int depth) {
                Row row;
                row.key = key;
                row.depth = depth;
                if (!value->isList()) {
                    const auto& simple = static_cast<const DebugValueSimple&>(*value);
                    row.kind = RowKind::Value;
                    row.plain = qs(simple.name()) + ": " + qs(simple.value());
                    row.text = highlighted(row.plain, m_search);
                    row.color = kValue;
                    row.background = kNone;
                    next.push_back(std::move(row));
                    return;
                }
                const auto& list = static_cast<const DebugValueList&>(*value);
                row.kind = RowKind::ListTitle;
                row.plain = qs(list.title());
                row.text = highlighted(row.plain, m_search);
                row.color = kListTitle;
                const bool titleMatches =
                    searching && DebugValue::containsIgnoringCase(list.title(), search);
                // Marks a list that matches as a whole though its title does not, which points to
                // a hit inside a node that may still be closed.
                row.background =
                    searching && !titleMatches && value->matches(search) ? kRedBehind : kNone;
                row.expanded = m_open.contains(key);
                // Copied out because the row is moved into next before the flag is needed.
                const bool open = row.expanded;
                next.push_back(std::move(row));
                if (!open) return;
                int index = 0;
                // Children of an open list are all added, matching or not; the search filters only
                // an item's top-level values. Keys grow by level: "i0.v1.c2" is the third child of
                // the second value of the first item.
                for (const auto& child : list.children())
                    addValue(child, key + ".c" + QString::number(index++), depth + 1);
            };

        int itemIndex = 0;
        for (const auto& item : m_tree->getItems()) {
            // Counted before any item is skipped, so when a search drops the first item, the
            // second still has "i1".
            const QString itemKey = "i" + QString::number(itemIndex++);
            const auto values = item.getFilteredValues(search);
            if (values.empty()) continue;
            if (!item.name().empty()) {
                Row title;
                title.key = itemKey;
                title.kind = RowKind::ItemTitle;
                title.plain = qs(item.name());
                const bool nameMatches =
                    searching && DebugValue::containsIgnoringCase(item.name(), search);
                bool valueMatches = false;
                for (const auto& value : values)
                    valueMatches = valueMatches || value->matches(search);
                title.text = highlighted(title.plain, m_search);
                // A hit in the name alone keeps white text with no fill, one in the values alone
                // gives red text on red, and one in both gives white on red.
                title.color = searching && !nameMatches && valueMatches ? kRedText : kWhite;
                title.background = searching && valueMatches ? kRedBehind : kNone;
                next.push_back(std::move(title));
            }
            // Keys follow the item's own values, so an opened node stays open while searching.
            const auto& all = item.values();
            for (const auto& value : values) {
                // Looks the value up by pointer, which relies on getFilteredValues returning the
                // same pointers as values(). If only the third value passes the search, its key is
                // still ".v2", not ".v0".
                const auto at = std::find(all.begin(), all.end(), value) - all.begin();
                addValue(value, itemKey + ".v" + QString::number(at), 0);
            }
        }
    }
    sync(m_rows, std::move(next));
}

// An invalid index or a row past the end gives an empty QVariant, as does an unknown role.
QVariant WidgetDebugDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
        case KeyRole:
            return row.key;
        case KindRole:
            return QVariant::fromValue(row.kind);
        case DepthRole:
            return row.depth;
        case TextRole:
            return row.text;
        case PlainTextRole:
            return row.plain;
        case ColorRole:
            return row.color;
        case BackgroundRole:
            return row.background;
        case ExpandedRole:
            return row.expanded;
        default:
            return {};
    }
}

// Replaces Qt's default role names, so delegates can use only these; a name changed here must
// change in the QML too.
QHash<int, QByteArray> WidgetDebugDataModel::roleNames() const {
    return {{KeyRole, "key"},
            {KindRole, "kind"},
            {DepthRole, "depth"},
            {TextRole, "richText"},
            {PlainTextRole, "plainText"},
            {ColorRole, "textColor"},
            {BackgroundRole, "background"},
            {ExpandedRole, "expanded"}};
}

}  // namespace vitrel::ui::debug
