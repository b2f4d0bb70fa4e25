#pragma once
// Walks through a scenario's steps on a timer: each step is announced, then the player waits
// the step's delay before the next one; after the last step it starts again or stays there.

#include <QObject>
#include <QTimer>

#include "pos-sim/Scenario.h"

namespace vitrel::tools::possim {

class ScenarioPlayer : public QObject {
    Q_OBJECT
public:
    explicit ScenarioPlayer(Scenario scenario, bool loop, QObject* parent = nullptr);

    const Scenario& scenario() const { return m_scenario; }
    /// Starts at the first step; does nothing while running.
    void start();
    void stop();
    bool isRunning() const { return m_running; }
    /// Index of the current step; -1 before the first one.
    int currentStep() const { return m_index; }
    /// The context of the latest context step so far (placeholders not yet replaced), or null.
    const support::format::Json& currentContext() const { return m_context; }

Q_SIGNALS:
    void stepStarted(int index);
    /// The last step was played and the scenario does not loop.
    void finished();

private:
    void enter(int index);
    void advance();

    Scenario m_scenario;
    bool m_loop;
    bool m_running = false;
    int m_index = -1;
    support::format::Json m_context;
    QTimer m_timer;
};

}  // namespace vitrel::tools::possim
