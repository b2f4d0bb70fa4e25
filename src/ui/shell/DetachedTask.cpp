/*
 * Wraps a coroutine in a second one that catches and reports whatever escapes, since no awaiter
 * would see it.
 */
#include "ui/shell/DetachedTask.h"

#include "support/logging/ExceptionText.h"
#include "support/rest/FailureReporter.h"

namespace vitrel::ui::shell {

namespace {

QCoro::Task<> runLogged(QCoro::Task<> task, std::string what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        support::logging::logUnhandledError(e.what(), what);
        support::rest::reportException(std::current_exception());
    } catch (...) {
        support::logging::logUnhandledError("unknown", what);
        support::rest::reportException(std::current_exception());
    }
}

}  // namespace

void startDetached(QCoro::Task<> task, std::string what) {
    // QCoro tasks start at once and outlive a dropped Task object; the by-value parameters keep
    // the task and its label in the coroutine frame.
    runLogged(std::move(task), std::move(what));
}

}  // namespace vitrel::ui::shell
