#pragma once
// What the order list draws, decided in one place: the texts of a product row (bracket
// stripping, upper-casing, quantity and dish-total texts), of a modifier row and of the title,
// and the flat list of rows an order becomes (product rows, modifier headings, modifier rows
// and dividers, with their indents and gaps in design units). Every row has a key that stays
// the same while its line keeps its position, so a growing order only adds rows.

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/models/OrderItem.h"

namespace vitrel::support::format {
class Decimal;
}
namespace vitrel::app::models {
class Order;
}  // namespace vitrel::app::models

namespace vitrel::ui::order {

struct OrderRow {
    enum class Kind { Product, ModifiersTitle, Modifier, Divider };

    QString key;
    Kind kind = Kind::Product;
    /// Left indent in horizontal design units.
    qreal indent = 0;
    /// Space above and below the row's content, in vertical design units.
    qreal topGap = 0;
    qreal bottomGap = 0;
    /// Product or modifier name as shown.
    QString name;
    /// Quantity text; empty when no quantity is shown.
    QString quantity;
    /// Amount text of the price cell ("2 469", "+ 50"); the cell is drawn when hasPrice.
    QString amount;
    bool hasPrice = false;
    /// A modifier whose total is above zero (drawn in the highlight colour).
    bool positive = false;
    /// A divider between two order lines (as opposed to one inside a two-product line).
    bool lineDivider = false;

    bool operator==(const OrderRow&) const = default;
};

/// The product name without bracketed groups, trimmed and upper-cased if default: a group
/// between two words leaves one blank ("ЧАЙ ЧЁРНЫЙ 0,5 Л"), at either end of the name or next
/// to punctuation nothing.
QString productName(std::string_view name);
/// A product's quantity: empty for exactly 1, else the price format ("2.50", "3").
QString productQuantity(const support::format::Decimal& quantity);
/// The price format of an amount (cut to two decimals, grouped: "2 469", "0.99").
QString amountText(const support::format::Decimal& amount);
/// A modifier's amount: "+ " and the total when it is above zero, else the total alone.
QString modifierAmount(const app::models::ModifierItem& modifier);
/// The order title: the caption, and the number when it is 0 or more.
QString orderTitle(std::int64_t number);

/// The brand's texts the rows are made with: its case rule and the modifiers heading.
struct OrderRowTexts {
    bool upperCase = false;
    QString modifiersTitle;

    bool operator==(const OrderRowTexts&) const = default;
    /// The texts of the current brand and language.
    static OrderRowTexts current();
};

/// The rows of an order, in drawing order.
std::vector<OrderRow> orderRows(const app::models::Order& order);

/// Makes the rows of one order after another: a line that is the same as the one in its place
/// the time before (and made with the same texts) keeps its rows, so an update that changes one
/// line of a long order makes the rows of that line only. Gives what orderRows gives.
class OrderRowsBuilder {
public:
    std::vector<OrderRow> build(const app::models::Order& order);
    std::vector<OrderRow> build(const app::models::Order& order, const OrderRowTexts& texts);

private:
    struct KeptLine {
        app::models::OrderItem line;
        std::vector<OrderRow> rows;  ///< without the divider above the line
        bool hasModifiers = false;
    };
    std::vector<KeptLine> m_lines;
    OrderRowTexts m_texts;
};
/// The price-width reports that complete a measuring pass: one per price cell drawn (product
/// rows with a price, modifiers with a quantity above zero), so the pass completes exactly when
/// every cell has been measured.
int expectedPriceReports(const app::models::Order& order);

}  // namespace vitrel::ui::order
