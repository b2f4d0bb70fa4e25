/*
 * Turns a coroutine's exception into a value the caller can branch on, so a flow needs no try
 * blocks of its own. runCaught awaits the step, stores what it threw and sorts it: a cancellation
 * ends early, while another error is logged and reported before any alert is offered. The helpers
 * classify a stored exception by rethrowing it, and showErrorAlert uses one of them to choose its
 * title.
 */
#include "ui/shell/CaughtStep.h"

#include <QObject>

#include "app/branding/text/AppTranslates.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/models/backend/RequestCancelledError.h"
#include "app/services/link/ListenFailedError.h"
#include "support/amqp/AmqpError.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/Log.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/HttpError.h"
#include "ui/widgets/WidgetAlertModel.h"

namespace vitrel::ui::shell {

namespace {

// An exception_ptr does not reveal its type, so it is rethrown and matched by the handlers. It
// must not be null: rethrowing a null pointer is undefined behaviour.
bool isCancelled(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const app::models::RequestCancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool isConnectionFailure(const std::exception_ptr& error) {
    using support::amqp::AmqpErrorKind;
    try {
        std::rethrow_exception(error);
    } catch (const app::services::ListenFailedError& e) {
        // The wrapper says nothing about the kind of failure, so its cause decides, at any depth.
        // The null check comes first because the recursive call rethrows its argument.
        return e.cause() && isConnectionFailure(e.cause());
    } catch (const support::rest::HttpError& e) {
        // An HTTP error that carries a response, such as status 500, proves the backend was
        // reached, so it does not count.
        return !e.hasResponse();
    } catch (const support::amqp::AmqpException& e) {
        switch (e.error().kind) {
            case AmqpErrorKind::LostConnection:
            case AmqpErrorKind::ConnectionFailed:
            case AmqpErrorKind::ConnectionClosed:
            case AmqpErrorKind::HeartbeatTimeout:
                return true;
            default:
                return false;
        }
    } catch (...) {
        return false;
    }
}

QCoro::Task<> showErrorAlert(std::exception_ptr error, std::string detail) {
    using app::branding::AppTranslates;
    widgets::WidgetAlertModel::Options alert;
    alert.title = QString::fromStdString(app::branding::toString(
        isConnectionFailure(error) ? AppTranslates::errorConnection : AppTranslates::errorUnknown));
    alert.isError = true;
    alert.debugMessage = QString::fromStdString(detail);
    co_await widgets::WidgetAlertModel::show(std::move(alert), true);
}

QCoro::Task<CaughtStep> runCaught(QCoro::Task<> step, CaughtStepOptions options) {
    CaughtStep result;
    try {
        co_await std::move(step);
        co_return result;
    } catch (...) {
        // Only stored here, because co_await is not allowed inside a handler and the alert below
        // has to be awaited.
        result.error = std::current_exception();
    }
    if (isCancelled(result.error)) {
        result.outcome = CaughtStep::Outcome::Cancelled;
        if (!options.cancelledLine.empty()) support::logging::logI(options.cancelledLine);
        co_return result;
    }
    result.outcome = CaughtStep::Outcome::Failed;
    result.text = support::logging::describeException(result.error);
    if (options.failureLine.empty())
        support::logging::logUnhandledError(result.text, options.where);
    else
        support::logging::logE(options.failureLine, result.text);
    support::rest::reportException(result.error);
    // Without a retry function, or once the owner is gone, the caller gets the Failed result with
    // no alert shown.
    if (!options.retry || !options.owner) co_return result;

    using app::branding::AppTranslates;
    widgets::WidgetAlertModel::Options alert;
    alert.title = QString::fromStdString(app::branding::toString(AppTranslates::errorUnknown));
    alert.buttonText = QString::fromStdString(app::branding::toString(AppTranslates::alertRepeat));
    alert.isError = true;
    alert.debugMessage = QString::fromStdString(result.text);
    alert.tapPrimaryAfter = options.retryAfter;
    // The lambda holds its own copy of the QPointer, which turns null if the owner is destroyed
    // while the alert is open; the tap then does nothing.
    alert.onButtonTap = [retry = options.retry, owner = options.owner] {
        if (owner) retry();
    };
    co_await widgets::WidgetAlertModel::show(std::move(alert), false);
    // The outcome stays Failed even if the repeat button was tapped: the retry is a separate run.
    co_return result;
}

}  // namespace vitrel::ui::shell
