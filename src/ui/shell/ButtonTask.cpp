/*
 * Runs a button's asynchronous work one run at a time and turns its outcome into state and signals
 * for the view. A failure is logged and reported even when the object is gone by then; the
 * object's own state is touched only if it still lives.
 */
#include "ui/shell/ButtonTask.h"

#include <QPointer>

#include "support/logging/ExceptionText.h"
#include "support/rest/FailureReporter.h"

namespace vitrel::ui::shell {

ButtonTask::ButtonTask(std::string what, Factory factory, QObject* parent)
    : QObject(parent), m_what(std::move(what)), m_factory(std::move(factory)) {}

bool ButtonTask::run() {
    if (m_busy || !m_factory) return false;
    runOnce();
    return true;
}

// The task starts at once and runs to its first suspension, so busy is already set when run()
// returns and a second tap is refused.
QCoro::Task<> ButtonTask::runOnce() {
    QPointer<ButtonTask> self(this);
    const std::string what = m_what;  // the object may be gone when the task ends
    setBusy(true);
    Q_EMIT started();
    std::exception_ptr failure;
    try {
        co_await m_factory();
    } catch (...) {
        failure = std::current_exception();
    }
    QString error;
    if (failure) {
        const std::string text = support::logging::describeException(failure);
        support::logging::logUnhandledError(text, what);
        support::rest::reportException(failure);
        error = QString::fromStdString(text);
    }
    // The owner (a dialog's model) may be gone with its dialog by now.
    if (!self) co_return;
    // A successful run leaves `error` empty, which clears the text of an earlier failure.
    if (error != m_errorText) {
        m_errorText = error;
        Q_EMIT errorTextChanged();
    }
    // Busy ends before the closing signals, so a handler of them can call run() again.
    setBusy(false);
    if (failure) Q_EMIT failed(error);
    Q_EMIT finished();
}

void ButtonTask::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

}  // namespace vitrel::ui::shell
