/*
 * Feeds queued texts back into log() from a timer that runs only while something is queued, one
 * text per tick.
 */
#include "support/logging/LogReplay.h"

#include <QTimer>

#include "support/logging/Log.h"

namespace vitrel::support::logging {

LogReplay::LogReplay() : m_timer(std::make_unique<QTimer>()) {
    m_timer->setInterval(kInterval);
    // The timer is also the connection's context, so the captured pointer is not used after the
    // timer is gone.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { tick(); });
}

LogReplay::~LogReplay() = default;

void LogReplay::replay(std::vector<std::string> texts) {
    if (texts.empty()) return;
    // With c, d still waiting, replaying a, b gives a, b, c, d.
    m_pending.insert(m_pending.begin(), std::make_move_iterator(texts.begin()),
                     std::make_move_iterator(texts.end()));
    if (!m_timer->isActive()) m_timer->start();
}

void LogReplay::tick() {
    if (m_pending.empty()) {
        m_timer->stop();
        return;
    }
    // The text leaves the queue before it is logged, so a replay() made during that call sees a
    // consistent queue.
    const std::string text = std::move(m_pending.front());
    m_pending.pop_front();
    if (m_pending.empty()) m_timer->stop();
    log(Level::Info, text);
}

}  // namespace vitrel::support::logging
