#pragma once
// The home screen's behaviour: the start-up link check after the first frame (pairing, token,
// connect, subscribe, with a retry alert on failure), the layout decisions of the two-panel
// frame, the hidden settings-icon gesture and the screen's debug payload. The screen rebuilds
// when `revision` changes (design, context or display-scale update).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

#include <QCoro/QCoroTask>

class QTimer;

namespace vitrel::support::events {
class EventBusSubscriber;
class ToolsEventBus;
}  // namespace vitrel::support::events
namespace vitrel::app::services {
class ServiceDisplayScale;
}
namespace vitrel::ui::debug {
class DebugPayloadHandle;
}

namespace vitrel::ui::home {

class ScreenHomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Goes up by one whenever the screen has to be rebuilt.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    /// The 4:3 canvas is in use.
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY revisionChanged)
    /// The left panel's share of the width: 540/1024 on the 4:3 canvas, 1/2 on the square one.
    Q_PROPERTY(qreal leftShare READ leftShare NOTIFY revisionChanged)
    /// The order title shows the settings icon.
    Q_PROPERTY(bool settingsIconVisible READ settingsIconVisible NOTIFY settingsIconVisibleChanged)

public:
    static constexpr std::chrono::milliseconds kSettingsIconTime{5000};

    /// Listens to display-scale changes, design updates and context changes.
    explicit ScreenHomeModel(QObject* parent = nullptr);
    /// Stops listening and cancels the settings-icon timer.
    ~ScreenHomeModel() override;

    /// Starts the link check; it also is the retry of its own failure alert.
    Q_INVOKABLE void checkConfig();
    /// The link check itself: without a pairing, the connect dialog (not cancelable); otherwise
    /// a token when none is held, connect, subscribe. A failure is logged, reported and
    /// answered by a retry alert; the run ends when that alert closes.
    QCoro::Task<> runCheckConfig();

    /// Shows the settings icon for 5 seconds, or hides it at once when it is shown.
    Q_INVOKABLE void onDoubleTap();
    /// The screen's debug payload: "terminalId", "config", "context".
    Q_INVOKABLE vitrel::ui::debug::DebugPayloadHandle* debugPayload() const;
    /// Logs the layout parameters of a rebuild.
    Q_INVOKABLE void logScreenParams(qreal width, qreal height) const;

    int revision() const { return m_revision; }
    bool isWideScreen() const;
    qreal leftShare() const;
    bool settingsIconVisible() const { return m_settingsIconVisible; }
    bool isSettingsTimerActive() const;

Q_SIGNALS:
    void revisionChanged();
    void settingsIconVisibleChanged();

private:
    void rebuild();
    void setSettingsIconVisible(bool visible);
    QCoro::Task<> fail(std::string step, std::exception_ptr error);

    int m_revision = 0;
    bool m_settingsIconVisible = false;
    QTimer* m_hideTimer;
    std::weak_ptr<support::events::ToolsEventBus> m_bus;
    std::shared_ptr<support::events::EventBusSubscriber> m_designSubscription;
    std::shared_ptr<support::events::EventBusSubscriber> m_contextSubscription;
    std::weak_ptr<app::services::ServiceDisplayScale> m_scale;
    std::uint64_t m_scaleListener = 0;
};

}  // namespace vitrel::ui::home
