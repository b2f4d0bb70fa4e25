#include "ui/order/OrderRows.h"

#include <QRegularExpression>
#include <algorithm>

#include "app/branding/text/TranslationLookup.h"
#include "app/models/ModifierItem.h"
#include "app/models/Order.h"
#include "app/models/OrderItem.h"
#include "app/models/ProductItem.h"
#include "support/format/Decimal.h"
#include "support/format/ToolsMapper.h"

namespace vitrel::ui::order {

using app::models::ModifierItem;
using app::models::ProductItem;
using support::format::Decimal;
using support::format::ToolsMapper;

namespace {

// The brand's case rule, read once per build of the rows: it is a lookup in the registry.
QString upperIf(bool upper, QString text) {
    return upper ? std::move(text).toUpper() : text;
}

// A name as the POS sent it: the brackets rule only runs when there is a bracket.
QString strippedName(std::string_view name) {
    static const QRegularExpression brackets(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*"));
    QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (name.find('[') != std::string_view::npos) text.replace(brackets, QString());
    return text.trimmed();
}

constexpr qreal kProductGap = 12;  // above a product row that is not the first line's
constexpr qreal kTitleGap = 10;    // above the modifiers heading
constexpr qreal kFirstModifierGap = 15;
constexpr qreal kModifierGap = 12;
constexpr qreal kInnerDividerGap = 20;  // above and below a divider inside a two-product line
constexpr qreal kBlockIndent = 20;

class RowBuilder {
public:
    explicit RowBuilder(std::vector<OrderRow>& rows)
        : m_rows(rows), m_upper(app::branding::isDefaultUpperCase()) {}

    void product(const QString& key, const ProductItem& p, bool firstLine, bool onlyName,
                 qreal indent) {
        OrderRow row;
        row.key = key;
        row.kind = OrderRow::Kind::Product;
        row.indent = indent;
        row.topGap = firstLine ? 0 : kProductGap;
        row.name = upperIf(m_upper, strippedName(p.name()));
        if (!onlyName) {
            row.quantity = productQuantity(p.quantity());
            row.amount = amountText(p.getDishTotalPrice());
            row.hasPrice = true;
        }
        m_rows.push_back(std::move(row));
    }

    void modifiers(const QString& key, const std::vector<ModifierItem>& list, qreal indent) {
        if (list.empty()) return;
        OrderRow title;
        title.key = key + "h";
        title.kind = OrderRow::Kind::ModifiersTitle;
        title.indent = indent;
        title.topGap = kTitleGap;
        if (m_modifiersTitle.isNull()) {
            m_modifiersTitle = QString::fromStdString(
                app::branding::toString(app::branding::AppTranslates::orderModifiersTitle));
        }
        title.name = m_modifiersTitle;
        m_rows.push_back(std::move(title));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& m = list[i];
            OrderRow row;
            row.key = key + "m" + QString::number(i);
            row.kind = OrderRow::Kind::Modifier;
            row.indent = indent;
            row.topGap = i == 0 ? kFirstModifierGap : kModifierGap;
            row.name = upperIf(m_upper, QString::fromStdString(m.name()));
            if (m.quantity().sign() > 0) {
                row.quantity = amountText(m.quantity());
                row.amount = modifierAmount(m);
                row.hasPrice = true;
                row.positive = (m.quantity() * m.price()).sign() > 0;
            }
            m_rows.push_back(std::move(row));
        }
    }

    void innerDivider(const QString& key, qreal indent) {
        OrderRow row;
        row.key = key;
        row.kind = OrderRow::Kind::Divider;
        row.indent = indent;
        row.topGap = kInnerDividerGap;
        row.bottomGap = kInnerDividerGap;
        m_rows.push_back(std::move(row));
    }

    /// The divider before a line; the previous line's bottom gap stands above it, so that a new
    /// line leaves the rows before it untouched.
    void lineDivider(const QString& key, qreal gapAbove) {
        OrderRow row;
        row.key = key;
        row.kind = OrderRow::Kind::Divider;
        row.lineDivider = true;
        row.topGap = gapAbove;
        m_rows.push_back(std::move(row));
    }

private:
    std::vector<OrderRow>& m_rows;
    const bool m_upper;
    QString m_modifiersTitle;  // null until the first modifiers block
};

}  // namespace

QString productName(std::string_view name) {
    return upperIf(app::branding::isDefaultUpperCase(), strippedName(name));
}

QString productQuantity(const Decimal& quantity) {
    if (quantity == Decimal(1)) return {};
    return amountText(quantity);
}

QString amountText(const Decimal& amount) {
    return QString::fromStdString(ToolsMapper::roundPrice_optionalDot(amount));
}

QString modifierAmount(const ModifierItem& modifier) {
    const Decimal total = modifier.quantity() * modifier.price();
    return total.sign() > 0 ? QStringLiteral("+ ") + amountText(total) : amountText(total);
}

QString orderTitle(std::int64_t number) {
    QString title = QString::fromStdString(
        app::branding::toUpperCaseIfDefault(app::branding::AppTranslates::orderTitle));
    if (number >= 0) title += QLatin1Char(' ') + QString::number(number);
    return title;
}

std::vector<OrderRow> orderRows(const app::models::Order& order) {
    std::vector<OrderRow> rows;
    RowBuilder build(rows);
    const auto& lines = order.orderItems();
    bool previousHadModifiers = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const QString key = QString::number(i) + "/";
        const bool first = i == 0;
        if (!first) build.lineDivider(key + "div", previousHadModifiers ? 17 : 12);

        const ProductItem& p = line.primary();
        const bool twoProducts = line.secondary() && !line.secondary()->isEmpty();
        std::vector<ModifierItem> lineModifiers = line.modifiers();
        if (!twoProducts)
            lineModifiers.insert(lineModifiers.end(), p.modifiers().begin(), p.modifiers().end());

        build.product(key + "p", p, first, twoProducts, 0);
        build.modifiers(key, lineModifiers, kBlockIndent);
        if (twoProducts) {
            build.innerDivider(key + "d1", kBlockIndent);
            build.product(key + "pp", p, first, false, kBlockIndent);
            build.modifiers(key + "p", p.modifiers(), 2 * kBlockIndent);
            build.innerDivider(key + "d2", kBlockIndent);
            build.product(key + "s", *line.secondary(), first, false, kBlockIndent);
            build.modifiers(key + "s", line.secondary()->modifiers(), 2 * kBlockIndent);
        }
        previousHadModifiers = !lineModifiers.empty();
    }
    return rows;
}

int expectedPriceReports(const app::models::Order& order) {
    const auto rows = orderRows(order);
    return int(
        std::count_if(rows.begin(), rows.end(), [](const OrderRow& r) { return r.hasPrice; }));
}

}  // namespace vitrel::ui::order
