#pragma once
// The home screen's behaviour: the start-up link check after the first frame (pairing, token,
// connect, subscribe, with a retry alert on failure), the layout decisions of the two-panel
// frame, the hidden settings-icon gesture and the screen's debug payload. The screen rebuilds
// when `revision` changes (design, context or display-scale update).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "ui/shell/ContextFollower.h"

class QTimer;

namespace vitrel::app::models {
class AppContext;
}
namespace vitrel::app::services {
class ServiceDisplayScale;
}
namespace vitrel::ui::debug {
class DebugPayloadHandle;
}

namespace vitrel::ui::home {

/// What the home screen shows for a context (first matching row wins): the idle carousel when
/// there is a context, its order is not open and a greeting picture is left after filtering;
/// else the two-panel layout, with three independent choices: the client greeting (the order
/// has a client), the promotions bar (a promotion or a recommendation), the payment card (the
/// POS is at its payment screen, or the order is closed).
struct HomeDecision {
    bool showIdle = false;
    bool showClient = false;
    bool showPromoBar = false;
    bool showPayment = false;
    /// The first greeting picture left, when showIdle.
    QString idleImage;

    bool operator==(const HomeDecision&) const = default;

    /// `greetingImages` and `promotions` are the context's lists without the pictures that
    /// failed to load.
    static HomeDecision of(const app::models::AppContext* context,
                           const std::vector<std::string>& greetingImages, std::size_t promotions);
};

class ScreenHomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Goes up by one whenever the screen has to be rebuilt.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    /// The 4:3 canvas is in use.
    Q_PROPERTY(bool isWideScreen READ isWideScreen NOTIFY revisionChanged)
    /// The left panel's share of the width: 540/1024 on the 4:3 canvas, 1/2 on the square one.
    Q_PROPERTY(qreal leftShare READ leftShare NOTIFY revisionChanged)
    /// The idle carousel fills the screen instead of the two panels.
    Q_PROPERTY(bool showIdle READ showIdle NOTIFY decisionChanged)
    /// The greeting column greets a loyalty client (else the anonymous greeting).
    Q_PROPERTY(bool showClient READ showClient NOTIFY decisionChanged)
    /// The promotions bar is shown under the greeting.
    Q_PROPERTY(bool showPromoBar READ showPromoBar NOTIFY decisionChanged)
    /// The payment card lies over both panels.
    Q_PROPERTY(bool showPayment READ showPayment NOTIFY decisionChanged)
    /// The idle screen's first picture.
    Q_PROPERTY(QString idleImage READ idleImage NOTIFY decisionChanged)
    /// The order title shows the settings icon.
    Q_PROPERTY(bool settingsIconVisible READ settingsIconVisible NOTIFY settingsIconVisibleChanged)

public:
    static constexpr std::chrono::milliseconds kSettingsIconTime{5000};
    /// How long a failed link check's alert waits before it repeats the check by itself, after
    /// `failedChecks` failures in a row: 30 s, doubling up to 10 min. A display whose backend
    /// was away comes back on its own; the alert's button repeats at once.
    static std::chrono::milliseconds linkRetryDelay(int failedChecks);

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
    const HomeDecision& decision() const { return m_decision; }
    bool showIdle() const { return m_decision.showIdle; }
    bool showClient() const { return m_decision.showClient; }
    bool showPromoBar() const { return m_decision.showPromoBar; }
    bool showPayment() const { return m_decision.showPayment; }
    QString idleImage() const { return m_decision.idleImage; }
    bool isSettingsTimerActive() const;

Q_SIGNALS:
    void revisionChanged();
    void settingsIconVisibleChanged();
    void decisionChanged();

private:
    void rebuild();
    void decide();
    void setSettingsIconVisible(bool visible);

    int m_revision = 0;
    bool m_settingsIconVisible = false;
    /// Link checks failed in a row (reset by one that gets through).
    int m_failedChecks = 0;
    QTimer* m_hideTimer;
    HomeDecision m_decision;
    shell::ContextFollower m_follower;
    std::weak_ptr<app::services::ServiceDisplayScale> m_scale;
    std::uint64_t m_scaleListener = 0;
};

}  // namespace vitrel::ui::home
