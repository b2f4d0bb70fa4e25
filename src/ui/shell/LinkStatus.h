#pragma once
// The link health for QML and the status dialog: `down` drives the application root's status
// mark; statusText() is the status dialog's account of what is down and since when. Reads the
// registry's ServiceLinkHealth and starts it; without one the link never shows as down.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace vitrel::ui::shell {

class LinkStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The display is paired and its link to the POS terminal is down.
    Q_PROPERTY(bool down READ isDown NOTIFY downChanged)

public:
    explicit LinkStatus(QObject* parent = nullptr);

    bool isDown() const;

    /// Empty while the link is up; otherwise a title line and one line for each part that does
    /// not work ("… since 10:15"), in the display's language (texts from the translation table
    /// under the keys linkDownTitle, linkDownBackend, linkDownBroker, linkDownSubscription).
    static QString statusText();

Q_SIGNALS:
    void downChanged();
};

}  // namespace vitrel::ui::shell
