#pragma once
// One recommendation card's colours: the background is the dish's own colour from the dish
// pictures' service (taken from the picture as it loads), else plain_1; the card follows
// EventDishImageLoaded for its picture and design updates. Also the card's corner radius, the
// picture's fit and the name, size and price colours of the preset.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include "support/events/ToolsEventBus.h"

namespace vitrel::app::branding {
class ServiceMirvelDesign;
}

namespace vitrel::ui::promo {

/// The colours of a card in the current design (no dish colour applied).
struct RecommendationColors {
    QColor name;
    QColor size;
    QColor price;
    QColor currency;

    bool operator==(const RecommendationColors&) const = default;

    static RecommendationColors of(const app::branding::ServiceMirvelDesign& design);
};

class WidgetRecommendationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The dish picture's address.
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    /// The card's background.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
    Q_PROPERTY(QColor sizeColor READ sizeColor NOTIFY changed)
    Q_PROPERTY(QColor priceColor READ priceColor NOTIFY changed)
    Q_PROPERTY(QColor currencyColor READ currencyColor NOTIFY changed)
    /// "rounded_card", or 15; not scaled.
    Q_PROPERTY(qreal radius READ radius NOTIFY changed)
    /// The picture fills its box with cover fit ("product_image_shape" "rectangle"); else it
    /// is fitted to the width.
    Q_PROPERTY(bool coverImage READ coverImage NOTIFY changed)
    /// Rebuilds of the card caused by its picture's colour.
    Q_PROPERTY(int recolours READ recolours NOTIFY changed)

public:
    explicit WidgetRecommendationModel(QObject* parent = nullptr);

    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString& url);
    QColor backgroundColor() const { return m_background; }
    QColor nameColor() const { return m_colors.name; }
    QColor sizeColor() const { return m_colors.size; }
    QColor priceColor() const { return m_colors.price; }
    QColor currencyColor() const { return m_colors.currency; }
    qreal radius() const { return m_radius; }
    bool coverImage() const { return m_cover; }
    int recolours() const { return m_recolours; }

    /// The dish name's font at a pixel size: role "small", weight 600, width 80.
    Q_INVOKABLE QFont nameFont(qreal size) const { return nameFontOf(size); }
    /// The size, price and currency font at a pixel size: role "small", and in the basic
    /// preset weight 600, width 80.
    Q_INVOKABLE QFont priceFont(qreal size) const;
    static QFont nameFontOf(qreal size);

    /// Re-reads the design and the dish colour.
    void refresh();

Q_SIGNALS:
    void imageUrlChanged();
    void changed();

private:
    QString m_imageUrl;
    QColor m_background;
    RecommendationColors m_colors;
    qreal m_radius = 15;
    bool m_cover = false;
    int m_recolours = 0;
    support::events::EventSubscription m_designSubscription;
    support::events::EventSubscription m_imageSubscription;
};

}  // namespace vitrel::ui::promo
