/*
 * Turns the bar's items into rows with distinct keys and serves those rows to QML by role.
 * PromoRow::of() builds the rows, setRows() hands them to sync() together with the rows already
 * held, and data() reads the held ones.
 */
#include "ui/promo/PromoItemsModel.h"

#include <map>

#include "ui/promo/RecommendationCard.h"

namespace vitrel::ui::promo {

// upperCase reaches only the dish texts of recommendation groups; a promotion's name is copied
// unchanged.
std::vector<PromoRow> PromoRow::of(const std::vector<PromoBarItem>& items, bool upperCase) {
    std::vector<PromoRow> rows;
    std::map<QString, int> seen;
    int group = 0;
    for (const auto& item : items) {
        PromoRow row;
        if (item.promotion) {
            const auto& promotion = *item.promotion;
            row.isPromotion = true;
            row.name = QString::fromStdString(promotion.name());
            for (const auto& tag : promotion.tags()) row.tags << QString::fromStdString(tag);
            row.imageUrl = QString::fromStdString(promotion.imageUrl());
            // The separator keeps "ab" + "c" apart from "a" + "bc". Tags are not part of the
            // identity, so a promotion whose tags alone change keeps its key but compares unequal.
            const QString identity = QStringLiteral("p:") + row.name + QChar(0x1f) + row.imageUrl;
            const int repeat = seen[identity]++;
            // The same name and picture three times give the bare identity, then "#1" and "#2".
            // arg() acts on the suffix alone, so a "%1" inside the name stays untouched.
            row.key = repeat == 0 ? identity : identity + QStringLiteral("#%1").arg(repeat);
        } else {
            // Only groups advance this counter: group, promotion, group gives "g:0", a "p:" key
            // and "g:1".
            row.key = QStringLiteral("g:%1").arg(group++);
            int position = 0;
            for (const auto& dish : item.group) {
                const auto texts = RecommendationTexts::of(dish, upperCase);
                row.cards.push_back({QStringLiteral("%1:%2").arg(row.key).arg(position++),
                                     texts.name, texts.size, texts.price, texts.currency,
                                     QString::fromStdString(dish.imageUrl())});
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariantMap PromoRow::toMap() const {
    QVariantList list;
    for (const auto& card : cards)
        list << QVariantMap{{QStringLiteral("key"), card.key},
                            {QStringLiteral("name"), card.name},
                            {QStringLiteral("size"), card.size},
                            {QStringLiteral("price"), card.price},
                            {QStringLiteral("currency"), card.currency},
                            {QStringLiteral("imageUrl"), card.imageUrl}};
    return {{QStringLiteral("key"), key},           {QStringLiteral("isPromotion"), isPromotion},
            {QStringLiteral("name"), name},         {QStringLiteral("tags"), tags},
            {QStringLiteral("imageUrl"), imageUrl}, {QStringLiteral("cards"), list}};
}

QVariant PromoItemsModel::data(const QModelIndex& index, int role) const {
    // Guards the unchecked subscript below; an index that fails gives an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PromoRow& row = m_rows[std::size_t(index.row())];
    switch (role) {
        case IsPromotionRole:
            return row.isPromotion;
        case NameRole:
            return row.name;
        case TagsRole:
            return row.tags;
        case ImageUrlRole:
            return row.imageUrl;
        case CardsRole:
            // Builds the whole row's map on each read to reuse its card conversion.
            return row.toMap().value(QStringLiteral("cards"));
        default:
            return {};
    }
}

QHash<int, QByteArray> PromoItemsModel::roleNames() const {
    return {{IsPromotionRole, "isPromotion"},
            {NameRole, "name"},
            {TagsRole, "tags"},
            {ImageUrlRole, "imageUrl"},
            {CardsRole, "cards"}};
}

}  // namespace vitrel::ui::promo
