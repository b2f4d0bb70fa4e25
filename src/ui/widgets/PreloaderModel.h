#pragma once
// The busy indicator's choice for QML (see PreloaderChoice), re-read on design updates.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <memory>

#include "support/events/ToolsEventBus.h"

namespace vitrel::ui::widgets {

class PreloaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// What to draw.
    Q_PROPERTY(Kind kind READ kind NOTIFY choiceChanged)
    /// The picture for Raster and Svg.
    Q_PROPERTY(QUrl source READ source NOTIFY choiceChanged)

public:
    enum class Kind { Dots, Raster, Svg, Nothing };
    Q_ENUM(Kind)

    explicit PreloaderModel(QObject* parent = nullptr);
    ~PreloaderModel() override;

    Kind kind() const { return m_kind; }
    QUrl source() const { return m_source; }

    void refresh();

Q_SIGNALS:
    void choiceChanged();

private:
    Kind m_kind = Kind::Dots;
    QUrl m_source;
    support::events::EventSubscription m_subscription;
};

}  // namespace vitrel::ui::widgets
