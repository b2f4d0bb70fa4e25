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
using app::models::OrderItem;
using app::models::ProductItem;
using support::format::Decimal;
using support::format::ToolsMapper;

namespace {

// The brand's case rule, read once per build of the rows: it is a lookup in the registry.
QString upperIf(bool upper, QString text) {
    return upper ? std::move(text).toUpper() : text;
}

// A name as the POS sent it, without its bracketed groups (notes for the kitchen, "[чайник]").
// A group goes together with the blanks around it, and what stood on either side is joined by
// one blank: "Чай чёрный [чайник] 0,5 л" → "Чай чёрный 0,5 л". Nothing takes its place at
// either end of the name, before a closing mark (",", ")", …) or after an opening one, so
// "Суп [острый], 300 г" → "Суп, 300 г". Neighbouring groups count as one. The rule only runs
// when there is a bracket.
QString strippedName(std::string_view name) {
    static const QRegularExpression brackets(QStringLiteral("\\s*(?:\\[[^\\]]*\\]\\s*)+"));
    QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (name.find('[') == std::string_view::npos) return text.trimmed();
    static const QString closing = QStringLiteral(",.;:!?)»”…");
    static const QString opening = QStringLiteral("(«„“");
    QString out;
    qsizetype copied = 0;
    auto matches = brackets.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        out += QStringView(text).mid(copied, start - copied);
        copied = end;
        const bool atEdge = out.trimmed().isEmpty() || end >= text.size();
        if (atEdge || closing.contains(text.at(end)) || opening.contains(out.back())) continue;
        out += QLatin1Char(' ');
    }
    out += QStringView(text).mid(copied);
    return out.trimmed();
}

constexpr qreal kProductGap = 12;  // above a product row that is not the first line's
constexpr qreal kTitleGap = 10;    // above the modifiers heading
constexpr qreal kFirstModifierGap = 15;
constexpr qreal kModifierGap = 12;
constexpr qreal kInnerDividerGap = 20;  // above and below a divider inside a two-product line
constexpr qreal kBlockIndent = 20;

class RowBuilder {
public:
    RowBuilder(std::vector<OrderRow>& rows, const OrderRowTexts& texts)
        : m_rows(rows), m_upper(texts.upperCase), m_modifiersTitle(texts.modifiersTitle) {}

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
    const QString& m_modifiersTitle;
};

bool sameModifiers(const std::vector<ModifierItem>& a, const std::vector<ModifierItem>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const ModifierItem& x, const ModifierItem& y) {
            return x.name() == y.name() && x.quantity() == y.quantity() && x.price() == y.price();
        });
}

bool sameProduct(const ProductItem& a, const ProductItem& b) {
    return a.name() == b.name() && a.quantity() == b.quantity() && a.price() == b.price() &&
           sameModifiers(a.modifiers(), b.modifiers());
}

// Equal in everything the rows of a line are made of (the Decimals are kept canonical, so equal
// values give equal texts).
bool sameLine(const OrderItem& a, const OrderItem& b) {
    if (a.secondary().has_value() != b.secondary().has_value()) return false;
    if (a.secondary() && !sameProduct(*a.secondary(), *b.secondary())) return false;
    return sameProduct(a.primary(), b.primary()) && sameModifiers(a.modifiers(), b.modifiers());
}

// The rows of line `i`, without the divider above it; tells whether the line shows modifiers.
bool lineRows(std::size_t i, const OrderItem& line, const OrderRowTexts& texts,
              std::vector<OrderRow>& rows) {
    RowBuilder build(rows, texts);
    const QString key = QString::number(i) + "/";
    const bool first = i == 0;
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
    return !lineModifiers.empty();
}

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

OrderRowTexts OrderRowTexts::current() {
    OrderRowTexts texts;
    texts.upperCase = app::branding::isDefaultUpperCase();
    texts.modifiersTitle = QString::fromStdString(
        app::branding::toString(app::branding::AppTranslates::orderModifiersTitle));
    return texts;
}

std::vector<OrderRow> orderRows(const app::models::Order& order) {
    return OrderRowsBuilder().build(order);
}

std::vector<OrderRow> OrderRowsBuilder::build(const app::models::Order& order) {
    return build(order, OrderRowTexts::current());
}

std::vector<OrderRow> OrderRowsBuilder::build(const app::models::Order& order,
                                              const OrderRowTexts& texts) {
    if (!(texts == m_texts)) {
        m_lines.clear();
        m_texts = texts;
    }
    const auto& lines = order.orderItems();
    m_lines.resize(std::min(m_lines.size(), lines.size()));
    std::vector<OrderRow> rows;
    bool previousHadModifiers = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            RowBuilder(rows, m_texts)
                .lineDivider(QString::number(i) + "/div", previousHadModifiers ? 17 : 12);
        }
        if (i == m_lines.size() || !sameLine(m_lines[i].line, lines[i])) {
            KeptLine kept{lines[i], {}, false};
            kept.hasModifiers = lineRows(i, lines[i], m_texts, kept.rows);
            if (i == m_lines.size())
                m_lines.push_back(std::move(kept));
            else
                m_lines[i] = std::move(kept);
        }
        const KeptLine& kept = m_lines[i];
        rows.insert(rows.end(), kept.rows.begin(), kept.rows.end());
        previousHadModifiers = kept.hasModifiers;
    }
    return rows;
}

int expectedPriceReports(const app::models::Order& order) {
    const auto rows = orderRows(order);
    return int(
        std::count_if(rows.begin(), rows.end(), [](const OrderRow& r) { return r.hasPrice; }));
}

}  // namespace vitrel::ui::order
