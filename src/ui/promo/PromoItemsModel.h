#pragma once
// The items of the promotions bar as a list model: one row per recommendation group or
// promotion, keyed by identity (group position; promotion name and picture), so that a new
// context changes only the rows that differ.

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "ui/promo/PromoPages.h"
#include "ui/shell/KeyedListModel.h"

namespace vitrel::ui::promo {

/// One recommended dish on a card, as drawn.
struct PromoCardRow {
    QString key;
    QString name;
    QString size;
    QString price;
    QString currency;
    QString imageUrl;
    bool operator==(const PromoCardRow&) const = default;
};

struct PromoRow {
    QString key;
    bool isPromotion = false;
    /// A promotion's name (with its markup), tags and picture.
    QString name;
    QStringList tags;
    QString imageUrl;
    /// A recommendation group's cards (1 to 4).
    std::vector<PromoCardRow> cards;

    bool operator==(const PromoRow&) const = default;

    /// The rows of the bar's items; names are upper-cased when asked.
    static std::vector<PromoRow> of(const std::vector<PromoBarItem>& items, bool upperCase);
    /// The row as QML reads it: {isPromotion, name, tags, imageUrl, cards: [{name, size, price,
    /// currency, imageUrl}]}.
    QVariantMap toMap() const;
};

class PromoItemsModel : public shell::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the promotions bar's model owns its items")

public:
    enum Role { IsPromotionRole = Qt::UserRole + 1, NameRole, TagsRole, ImageUrlRole, CardsRole };

    explicit PromoItemsModel(QObject* parent = nullptr) : KeyedListModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(std::vector<PromoRow> rows) { sync(m_rows, std::move(rows)); }
    const std::vector<PromoRow>& rows() const { return m_rows; }

private:
    std::vector<PromoRow> m_rows;
};

}  // namespace vitrel::ui::promo
