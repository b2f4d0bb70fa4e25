#pragma once
// The anonymous greeting card's view-model: greeting, invitation (digit runs marked) and the
// loyalty code's data from the current app context, re-read on context and design updates.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "ui/greeting/GreetingCards.h"
#include "ui/shell/ContextFollower.h"

namespace vitrel::ui::greeting {

class WidgetAnonymModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The card is drawn (a context with a greeting or an invitation).
    Q_PROPERTY(bool cardVisible READ cardVisible NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString invitation READ invitation NOTIFY changed)
    /// The number of runs of the invitation (digit runs and the text between them).
    Q_PROPERTY(int invitationRunCount READ invitationRunCount NOTIFY changed)
    /// The loyalty code's data; empty: no code, the texts take the full width.
    Q_PROPERTY(QString qrData READ qrData NOTIFY changed)

public:
    explicit WidgetAnonymModel(QObject* parent = nullptr);

    bool cardVisible() const { return m_card.visible; }
    QString greeting() const { return m_card.greeting; }
    QString invitation() const { return m_card.invitation; }
    int invitationRunCount() const { return int(m_card.invitationRuns.size()); }
    QString qrData() const { return m_card.qrData; }
    const AnonymCard& card() const { return m_card; }

    /// The invitation as styled text, digit runs in `digitColor`, the rest in `textColor`.
    Q_INVOKABLE QString styledInvitation(const QColor& digitColor, const QColor& textColor) const;
    Q_INVOKABLE void refresh() { m_follower.refresh(); }

Q_SIGNALS:
    void changed();

private:
    void show(const app::models::AppContext* context);

    AnonymCard m_card;
    shell::ContextFollower m_follower;
};

}  // namespace vitrel::ui::greeting
