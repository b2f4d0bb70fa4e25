/*
 * Wraps a QTimer so that each tick passes the timer itself to the callback, which can therefore
 * cancel or restart it; an empty callback is skipped.
 */
#include "support/events/UtilsTimer.h"

namespace vitrel::support::events {

UtilsTimer::UtilsTimer(std::chrono::milliseconds period, Callback callback)
    : m_period(period), m_callback(std::move(callback)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_callback) m_callback(*this);
    });
}

void UtilsTimer::start() {
    m_timer.stop();
    m_timer.start(m_period);
}

void UtilsTimer::cancel() {
    m_timer.stop();
}

}  // namespace vitrel::support::events
