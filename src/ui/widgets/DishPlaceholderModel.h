#pragma once
// Which picture stands in for a missing dish image: the design's "dish_placeholder" (from the
// configuration backend's host while the debug source is on, else from the brand bundle), or the
// built-in stub. Re-read on design updates.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>

namespace vitrel::support::events {
class EventBusSubscriber;
class ToolsEventBus;
}  // namespace vitrel::support::events

namespace vitrel::ui::widgets {

class DishPlaceholderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The picture to draw.
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    /// It is the brand's picture (drawn with cover fit) rather than the stub (drawn at width).
    Q_PROPERTY(bool fromDesign READ fromDesign NOTIFY changed)
    /// The picture is an SVG.
    Q_PROPERTY(bool isSvg READ isSvg NOTIFY changed)

public:
    explicit DishPlaceholderModel(QObject* parent = nullptr);
    ~DishPlaceholderModel() override;

    QUrl source() const { return m_source; }
    bool fromDesign() const { return m_fromDesign; }
    bool isSvg() const {
        return m_source.path().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    }

    /// The picture for the design's "dish_placeholder" value (none: the stub).
    static QUrl sourceFor(const std::optional<std::string>& placeholder);

    void refresh();

Q_SIGNALS:
    void changed();

private:
    QUrl m_source;
    bool m_fromDesign = false;
    std::weak_ptr<support::events::ToolsEventBus> m_bus;
    std::shared_ptr<support::events::EventBusSubscriber> m_subscription;
};

}  // namespace vitrel::ui::widgets
