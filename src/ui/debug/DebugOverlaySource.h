#pragma once
// What the debug overlay of every screen and dialog needs: whether the icon is shown, its
// colours per preset, and the two ways in: the payload viewer (tap) and the hidden debug
// screen (long press).

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <memory>

#include "support/events/ToolsEventBus.h"

class QQmlEngine;
class QJSEngine;

namespace vitrel::ui::debug {

class DebugOverlaySource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Round background of the icon: black at 12 % (basic) or white at 12 % (classic, modern).
    Q_PROPERTY(QColor iconBackground READ iconBackground NOTIFY styleChanged)
    /// The icon: black (basic) or white (classic, modern).
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY styleChanged)

public:
    /// No default constructor: QML must take the registry's instance from create() (a
    /// default-constructible singleton would be made anew by every engine).
    explicit DebugOverlaySource(QObject* parent);
    ~DebugOverlaySource() override;

    /// The registry's instance, owned by C++.
    static DebugOverlaySource* create(QQmlEngine*, QJSEngine*);

    /// Whether a new overlay shows the icon (ServiceMirvelDebug.isDebugEnabled).
    Q_INVOKABLE bool isDebugEnabled() const;
    /// A new overlay was created: after the current frame, the log-file output follows the
    /// stored switch.
    Q_INVOKABLE void overlayCreated();
    /// Long press: the hidden debug screen, when the main navigator has a screen, after the
    /// settings PIN (DebugGate).
    Q_INVOKABLE void openDebugScreen();
    /// Tap: the payload viewer for the payload, after the settings PIN; nothing without one.
    Q_INVOKABLE void openPayload(QObject* payload);

    QColor iconBackground() const;
    QColor iconColor() const;

Q_SIGNALS:
    void styleChanged();

private:
    bool m_basic = true;
    support::events::EventSubscription m_subscription;
};

}  // namespace vitrel::ui::debug
