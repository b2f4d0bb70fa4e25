#pragma once
// The order list's price column measured from the fonts: a price cell is the amount in the
// amount style followed by " ₽" in the quantity style, right-aligned in at least 70 horizontal
// units. Its width is the two texts' advances as Qt Quick lays them out (design metrics), so
// the column is known as soon as the rows are, without a drawn cell. Text widths are kept per
// amount text while the fonts stay the same: an update that changes one line measures one
// amount.

#include <QFont>
#include <QHash>
#include <QString>
#include <vector>

#include "ui/order/OrderRows.h"

namespace vitrel::ui::order {

class WidgetOrderItemPriceWidthController;

class OrderPriceColumn {
public:
    /// The fonts, currency text and minimum width a price cell is drawn with now.
    struct Look {
        QFont amountFont;
        QFont currencyFont;
        QString currency;  ///< " ₽", upper-cased if default
        qreal minWidth = 70;

        bool operator==(const Look&) const = default;
    };

    /// The current design's look: amount and quantity styles of the active preset at the
    /// current font factor, 70 units at the current horizontal factor.
    static Look currentLook();

    /// The laid-out width of one price cell (never below the minimum).
    qreal cellWidth(const QString& amount);
    /// Starts a new pass on the controller that expects one report per price row and reports
    /// each price row's width once.
    void measure(const std::vector<OrderRow>& rows,
                 WidgetOrderItemPriceWidthController& controller);
    /// Uses this look from now on; the kept widths are dropped when it differs.
    void setLook(const Look& look);
    /// Drops the kept widths (the fonts behind the same family names changed).
    void forget();

private:
    qreal textWidth(const QFont& font, const QString& text) const;

    Look m_look;
    bool m_haveLook = false;
    qreal m_currencyWidth = -1;
    QHash<QString, qreal> m_amountWidths;
};

}  // namespace vitrel::ui::order
