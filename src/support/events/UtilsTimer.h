#pragma once
// A restartable periodic timer handed out by the registry's two-parameter factory.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace vitrel::support::events {

class UtilsTimer : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(UtilsTimer&)>;

    UtilsTimer(std::chrono::milliseconds period, Callback callback);

    /// Cancels a running timer, then ticks every period; the first tick comes one period later.
    void start();
    /// Stops the ticks; start() may be called again.
    void cancel();
    bool isActive() const { return m_timer.isActive(); }
    std::chrono::milliseconds period() const { return m_period; }

private:
    std::chrono::milliseconds m_period;
    Callback m_callback;
    QTimer m_timer;
};

}  // namespace vitrel::support::events
