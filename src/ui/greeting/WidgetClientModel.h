#pragma once
// The loyalty client's greeting card: picture address, greeting word and name, points, and the
// greeting message or the recommendations heading, from the current order; re-read on context
// and design updates.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "support/events/ToolsEventBus.h"
#include "ui/greeting/GreetingCards.h"
#include "ui/shell/ContextFollower.h"

namespace vitrel::ui::greeting {

class WidgetClientModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool cardVisible READ cardVisible NOTIFY changed)
    /// 208 v rather than 100 v: there is a message part.
    Q_PROPERTY(bool tall READ tall NOTIFY changed)
    Q_PROPERTY(QString greetingWord READ greetingWord NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    /// The divider and the points column are shown.
    Q_PROPERTY(bool showPoints READ showPoints NOTIFY changed)
    Q_PROPERTY(QString pointsLabel READ pointsLabel NOTIFY changed)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    /// The client's picture address; empty: the placeholder.
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)

public:
    explicit WidgetClientModel(QObject* parent = nullptr);

    bool cardVisible() const { return m_card.visible; }
    bool tall() const { return m_card.tall; }
    QString greetingWord() const { return m_card.greetingWord; }
    QString name() const { return m_card.name; }
    bool showPoints() const { return m_card.showPoints; }
    QString pointsLabel() const { return m_card.pointsLabel; }
    QString pointsText() const { return m_card.pointsText; }
    QString message() const { return m_card.message; }
    QString imageUrl() const { return m_card.imageUrl; }
    const ClientCard& card() const { return m_card; }

    Q_INVOKABLE void refresh() { m_follower.refresh(); }

Q_SIGNALS:
    void changed();

private:
    void show(const app::models::AppContext* context);

    ClientCard m_card;
    shell::ContextFollower m_follower;
};

/// The client picture's placeholder for QML, re-read on design updates.
class WidgetProfileImageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Where the configured placeholder comes from; empty: the built-in picture.
    Q_PROPERTY(QUrl placeholderSource READ placeholderSource NOTIFY changed)
    Q_PROPERTY(bool placeholderIsSvg READ placeholderIsSvg NOTIFY changed)
    /// The built-in picture (tinted basic_1 on general) rather than the brand's (on basic_1).
    Q_PROPERTY(bool builtIn READ builtIn NOTIFY changed)

public:
    explicit WidgetProfileImageModel(QObject* parent = nullptr);

    QUrl placeholderSource() const { return m_placeholder.source; }
    bool placeholderIsSvg() const { return m_placeholder.isSvg; }
    bool builtIn() const { return m_placeholder.builtIn; }

    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();

private:
    ProfilePlaceholder m_placeholder;
    support::events::EventSubscription m_designSubscription;
};

}  // namespace vitrel::ui::greeting
