/*
 * Plays a scenario with a single-shot timer: enter shows a step and arms the timer, whose timeout
 * calls advance to pick the next step, wrap to 0 or finish. m_running guards both ends.
 */
#include "pos-sim/ScenarioPlayer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayer, "vitrel.possim.scenario")

namespace vitrel::tools::possim {

ScenarioPlayer::ScenarioPlayer(Scenario scenario, bool loop, QObject* parent)
    : QObject(parent), m_scenario(std::move(scenario)), m_loop(loop) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScenarioPlayer::advance);
}

void ScenarioPlayer::start() {
    if (m_running) return;
    m_running = true;
    qCInfo(lcPlayer).noquote() << "playing" << m_scenario.name();
    enter(0);
}

void ScenarioPlayer::stop() {
    m_running = false;
    m_timer.stop();
}

void ScenarioPlayer::enter(int index) {
    m_index = index;
    const ScenarioStep& step = m_scenario.steps().at(std::size_t(index));
    if (step.kind == ScenarioStep::Kind::Context) m_context = step.data;
    qCInfo(lcPlayer).noquote()
        << QStringLiteral("step %1/%2").arg(index + 1).arg(m_scenario.steps().size()) << step.title;
    // Armed before the signal, so a directly connected slot that calls stop() cancels this wait.
    m_timer.start(step.delayMs);
    Q_EMIT stepStarted(index);
}

void ScenarioPlayer::advance() {
    if (!m_running) return;
    const int next = m_index + 1;
    if (next < int(m_scenario.steps().size())) {
        enter(next);
    } else if (m_loop) {
        enter(0);
    } else {
        // Cleared before the signal, so a slot may call start() to play again.
        m_running = false;
        Q_EMIT finished();
    }
}

}  // namespace vitrel::tools::possim
