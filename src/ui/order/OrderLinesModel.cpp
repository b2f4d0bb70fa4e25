#include "ui/order/OrderLinesModel.h"

#include <algorithm>

#include "app/models/Order.h"

namespace vitrel::ui::order {

QVariant OrderLinesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrderRow& row = m_rows[std::size_t(index.row())];
    switch (role) {
        case KindRole:
            return QVariant::fromValue(static_cast<RowKind>(row.kind));
        case IndentRole:
            return row.indent;
        case TopGapRole:
            return row.topGap;
        case BottomGapRole:
            return row.bottomGap;
        case NameRole:
            return row.name;
        case QuantityRole:
            return row.quantity;
        case AmountRole:
            return row.amount;
        case HasPriceRole:
            return row.hasPrice;
        case PositiveRole:
            return row.positive;
        case LineDividerRole:
            return row.lineDivider;
        default:
            return {};
    }
}

QHash<int, QByteArray> OrderLinesModel::roleNames() const {
    return {{KindRole, "kind"},         {IndentRole, "indent"},
            {TopGapRole, "topGap"},     {BottomGapRole, "bottomGap"},
            {NameRole, "name"},         {QuantityRole, "quantity"},
            {AmountRole, "amount"},     {HasPriceRole, "hasPrice"},
            {PositiveRole, "positive"}, {LineDividerRole, "lineDivider"}};
}

void OrderLinesModel::setOrder(const app::models::Order& order) {
    std::vector<OrderRow> next = m_builder.build(order);
    // Most updates keep every row where it was (a line renamed, a quantity or price changed):
    // only the rows that differ are announced, in runs, with no need for the keyed diff.
    const bool sameKeys =
        std::equal(m_rows.begin(), m_rows.end(), next.begin(), next.end(),
                   [](const OrderRow& a, const OrderRow& b) { return a.key == b.key; });
    if (!sameKeys) {
        sync(m_rows, std::move(next));
        return;
    }
    for (std::size_t i = 0; i < next.size();) {
        if (m_rows[i] == next[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        for (; i < next.size() && !(m_rows[i] == next[i]); ++i) m_rows[i] = std::move(next[i]);
        Q_EMIT dataChanged(index(int(first)), index(int(i) - 1));
    }
}

}  // namespace vitrel::ui::order
