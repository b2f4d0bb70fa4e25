#pragma once
// The order list as a QML list model: one row per product row, modifiers heading, modifier row
// or divider (see OrderRows). Updated incrementally: a context change moves only the rows that
// changed; the rows of lines that stayed the same are not made again (OrderRowsBuilder).

#include <QtQml/qqmlregistration.h>
#include <vector>

#include "ui/order/OrderRows.h"
#include "ui/shell/KeyedListModel.h"

namespace vitrel::app::models {
class Order;
}

namespace vitrel::ui::order {

class OrderLinesModel : public shell::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the order panel's model owns its lines")

public:
    enum class RowKind { Product, ModifiersTitle, Modifier, Divider };
    Q_ENUM(RowKind)

    enum Role {
        KindRole = Qt::UserRole + 1,  ///< RowKind
        IndentRole,                   ///< left indent, horizontal design units
        TopGapRole,                   ///< space above, vertical design units
        BottomGapRole,                ///< space below, vertical design units
        NameRole,                     ///< product or modifier name as shown
        QuantityRole,                 ///< quantity text, empty when none is shown
        AmountRole,                   ///< amount text of the price cell
        HasPriceRole,                 ///< the row has a price cell
        PositiveRole,                 ///< a modifier whose total is above zero
        LineDividerRole,              ///< a divider between two order lines
    };

    explicit OrderLinesModel(QObject* parent = nullptr) : KeyedListModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows the rows of this order (an empty order: no rows).
    void setOrder(const app::models::Order& order);
    const std::vector<OrderRow>& rows() const { return m_rows; }

private:
    std::vector<OrderRow> m_rows;
    OrderRowsBuilder m_builder;
};

}  // namespace vitrel::ui::order
