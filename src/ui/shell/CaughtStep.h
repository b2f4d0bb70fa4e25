#pragma once
// One awaited step of a staff flow (the link check, the connect flow) with its failure handled
// the one way: a cancelled request (the staff closed the progress overlay) is their choice and
// only noted; any other error is logged, reported to the error reporter and, where the flow
// offers a retry, shown in the error alert with a repeat button.

#include <QPointer>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>

class QObject;

namespace vitrel::ui::shell {

/// What became of a step.
struct CaughtStep {
    enum class Outcome { Done, Cancelled, Failed };
    Outcome outcome = Outcome::Done;
    /// The failure (Failed only) and its description.
    std::exception_ptr error;
    std::string text;

    bool done() const { return outcome == Outcome::Done; }
};

/// How a step's failure is told.
struct CaughtStepOptions {
    /// Error line of a failure ("Failed get new token"); the description is its error part.
    /// Empty: the failure is logged as an unhandled error of `where` instead.
    std::string failureLine;
    /// The place named by an unhandled-error line ("DialogConnect.connect").
    std::string where;
    /// Info line of a cancelled request ("Link check cancelled").
    std::string cancelledLine;
    /// When set, a failure shows the error alert whose repeat button calls it, while `owner`
    /// lives.
    std::function<void()> retry;
    QPointer<QObject> owner;
    /// With retry, above zero: the alert repeats by itself after this time as well.
    std::chrono::milliseconds retryAfter{0};
};

/// The failure is one of reaching the backend or the broker: a request without an answer, or a
/// broker connection that could not be made or was lost (also as the cause of a failed start
/// of listening).
bool isConnectionFailure(const std::exception_ptr& error);

/// The error alert for a failure that the request pipeline has not shown, with its accept
/// button only: titled with the connection error text for a connection failure, with the
/// unknown error text otherwise; `detail` goes to its log line. Completes when it is closed.
QCoro::Task<> showErrorAlert(std::exception_ptr error, std::string detail);

/// Awaits the step and handles its failure as the options say. Never throws.
QCoro::Task<CaughtStep> runCaught(QCoro::Task<> step, CaughtStepOptions options);

/// The same for a step with a result, which is dropped.
template <class T>
QCoro::Task<CaughtStep> runCaught(QCoro::Task<T> step, CaughtStepOptions options) {
    auto withoutResult = [](QCoro::Task<T> task) -> QCoro::Task<> { co_await std::move(task); };
    return runCaught(withoutResult(std::move(step)), std::move(options));
}

}  // namespace vitrel::ui::shell
