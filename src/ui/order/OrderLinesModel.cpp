/*
 * Holds an order as flat rows for QML: setOrder has the builder make the full row list and syncs
 * m_rows to it, and data answers each role from m_rows.
 */
#include "ui/order/OrderLinesModel.h"

#include "app/models/Order.h"

namespace vitrel::ui::order {

QVariant OrderLinesModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and child indexes, so the unchecked subscript below stays in
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrderRow& row = m_rows[std::size_t(index.row())];
    switch (role) {
        case KindRole:
            // The cast goes by number, so both enums must keep the same order (Modifier is 2 in
            // each).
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
    // Row keys begin with the line's position: when the first line is removed, the second line's
    // "1/p" becomes "0/p".
    sync(m_rows, m_builder.build(order));
}

}  // namespace vitrel::ui::order
