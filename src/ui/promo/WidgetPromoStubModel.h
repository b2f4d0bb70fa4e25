#pragma once
// The picture a promotion without a usable picture shows: the design's
// "promotion_banner_placeholder" (from the configuration backend's host while the debug source
// is on, else from the brand bundle's images), or the preset's own promotion picture
// ("assets/<preset>/image_promo.png"). Re-read on design updates.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <optional>
#include <string>

#include "support/events/ToolsEventBus.h"

namespace vitrel::ui::promo {

class WidgetPromoStubModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    /// The picture is an SVG.
    Q_PROPERTY(bool isSvg READ isSvg NOTIFY changed)

public:
    explicit WidgetPromoStubModel(QObject* parent = nullptr);

    QUrl source() const { return m_source; }
    bool isSvg() const {
        return m_source.path().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    }

    /// The picture for the design's placeholder value in a preset.
    static QUrl sourceFor(const std::optional<std::string>& placeholder, const std::string& preset);
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QUrl m_source;
    support::events::EventSubscription m_subscription;
};

}  // namespace vitrel::ui::promo
