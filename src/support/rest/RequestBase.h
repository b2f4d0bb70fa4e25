#pragma once
// The wrapper of one backend call: it owns the pending call, optionally shows the progress
// overlay, classifies the outcome into a response or a network, API or unhandled error (an
// answer whose body cannot be decoded is an unhandled error, not a network one), and
// routes it to the registered callbacks and error executors.
//
//   Request<AuthData> request(client.getToken(...));
//   request.onResponse([](const AuthData& d) { ... }).withProgressDialog();
//   ResponseDetails<AuthData> d = co_await request.send();
//
// A request is used for one send and must outlive it. The call itself is never aborted: a
// cancelled request drops its outcome and runs no callback.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "support/format/Json.h"
#include "support/rest/ErrorExecutor.h"
#include "support/rest/ErrorValue.h"
#include "support/rest/HttpError.h"
#include "support/rest/RequestBaseSupport.h"
#include "support/rest/RequestException.h"
#include "support/rest/RequestExceptionMapperBase.h"
#include "support/rest/ResponseDetails.h"

namespace vitrel::support::rest {

template <class T>
class RequestBase {
public:
    using ResponseCallback = std::function<void(const T&)>;
    using FinishCallback = std::function<void(const ResponseDetails<T>&)>;
    using ApiHandler = std::function<void(const RequestException&)>;
    using ErrorHandler = std::function<void(const ErrorValue&)>;
    using DisplayErrorFunction = std::function<void(const std::optional<std::string>&)>;

    RequestBase(QCoro::Task<T> call, std::shared_ptr<const RequestExceptionMapperBase> mapper)
        : m_call(std::move(call)), m_mapper(std::move(mapper)) {
        m_displayError = [](const std::optional<std::string>& text) {
            RequestBaseSupport::showErrorToast(text);
        };
    }
    virtual ~RequestBase() = default;
    RequestBase(const RequestBase&) = delete;
    RequestBase& operator=(const RequestBase&) = delete;

    RequestBase& onResponse(ResponseCallback callback) {
        m_responseCallbacks.push_back(std::move(callback));
        return *this;
    }
    /// Called for every outcome except a cancelled request.
    RequestBase& onFinish(FinishCallback callback) {
        m_finishCallbacks.push_back(std::move(callback));
        return *this;
    }
    RequestBase& onFinishWithError(FinishCallback callback) {
        m_finishWithErrorCallbacks.push_back(std::move(callback));
        return *this;
    }
    /// A non-default API-error handler restricted to one status code.
    RequestBase& onErrorApi(ApiHandler handler, std::optional<int> forCode) {
        ErrorExecutor<RequestException> e;
        e.forCode = forCode;
        e.handler = std::move(handler);
        return addApiExecutor(std::move(e));
    }
    RequestBase& onErrorApiDefault(ApiHandler handler) {
        ErrorExecutor<RequestException> e;
        e.isDefault = true;
        e.handler = std::move(handler);
        return addApiExecutor(std::move(e));
    }
    RequestBase& onErrorNetworkDefault(ErrorHandler handler) {
        ErrorExecutor<ErrorValue> e;
        e.isDefault = true;
        e.handler = std::move(handler);
        return addNetworkExecutor(std::move(e));
    }
    RequestBase& onErrorUnhandledDefault(ErrorHandler handler) {
        ErrorExecutor<ErrorValue> e;
        e.isDefault = true;
        e.handler = std::move(handler);
        return addUnhandledExecutor(std::move(e));
    }
    RequestBase& addApiExecutor(ErrorExecutor<RequestException> executor) {
        m_apiExecutors.push_back(std::move(executor));
        return *this;
    }
    RequestBase& addNetworkExecutor(ErrorExecutor<ErrorValue> executor) {
        m_networkExecutors.push_back(std::move(executor));
        return *this;
    }
    RequestBase& addUnhandledExecutor(ErrorExecutor<ErrorValue> executor) {
        m_unhandledExecutors.push_back(std::move(executor));
        return *this;
    }

    /// Shows the progress overlay while the request runs and lets the user cancel it.
    RequestBase& withProgressDialog() {
        m_isProgress = true;
        m_isProgressCancelable = true;
        return *this;
    }

    /// Runs the request. Never throws for failures of the call; an exception thrown by a
    /// callback or handler propagates.
    QCoro::Task<ResponseDetails<T>> send() {
        m_isSkip = false;
        m_isErrorDisplayed = false;
        if (m_isProgress) showProgress();
        ResponseDetails<T> details = co_await execute();
        if (m_isSkip) co_return ResponseDetails<T>::unhandled(ErrorValue::fromText(kWasSkip));
        hideProgress();
        notifyCallbacks(details);
        co_return details;
    }

    /// Called when the user cancels the overlay (see cancel()).
    RequestBase& onCancel(std::function<void()> callback) {
        m_cancelCallbacks.push_back(std::move(callback));
        return *this;
    }

    /// Hides the overlay and marks the request skipped; the call's outcome is then dropped.
    void cancel() {
        hideProgress();
        m_isSkip = true;
        const auto callbacks = m_cancelCallbacks;
        for (const auto& callback : callbacks)
            if (callback) callback();
    }

    void displayError(const std::optional<std::string>& text) {
        m_isErrorDisplayed = true;
        if (m_displayError) m_displayError(text);
    }

    void showProgress() {
        hideProgress();
        std::weak_ptr<int> alive = m_alive;
        m_progressKey = RequestBaseSupport::showProgress(m_isProgressCancelable, [alive, this] {
            if (!alive.expired()) cancel();
        });
    }

    void hideProgress() {
        if (!m_progressKey) return;
        const ProgressKey key = *m_progressKey;
        m_progressKey.reset();
        RequestBaseSupport::hideProgress(key);
    }

    void setDisplayErrorFunction(DisplayErrorFunction function) {
        m_displayError = std::move(function);
    }

    bool isSkip() const { return m_isSkip; }
    bool isErrorDisplayed() const { return m_isErrorDisplayed; }
    bool isProgress() const { return m_isProgress; }
    bool isProgressCancelable() const { return m_isProgressCancelable; }
    bool isProgressShown() const { return m_progressKey.has_value(); }

protected:
    virtual ResponseDetails<T> catchErrorApiHttpException(const HttpError& error) {
        return ResponseDetails<T>::api(m_mapper->instanceException(*error.response()));
    }

    virtual ResponseDetails<T> catchErrorNetwork(const ErrorValue& error) {
        return ResponseDetails<T>::network(error);
    }

    virtual ResponseDetails<T> catchInternalError(const ErrorValue& error,
                                                  const std::optional<std::string>& stackTrace) {
        RequestBaseSupport::logInternalError(error, stackTrace);
        return ResponseDetails<T>::unhandled(error);
    }

private:
    QCoro::Task<ResponseDetails<T>> execute() {
        if (m_sent) {
            co_return catchInternalError(
                ErrorValue::of(std::logic_error("a request is sent only once")), std::nullopt);
        }
        m_sent = true;
        std::optional<T> result;
        std::exception_ptr failure;
        try {
            result.emplace(co_await std::move(m_call));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            try {
                co_return ResponseDetails<T>::success(std::move(*result));
            } catch (...) {
                co_return catchInternalError(ErrorValue::fromException(std::current_exception()),
                                             std::nullopt);
            }
        }
        co_return classify(failure);
    }

    ResponseDetails<T> classify(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ResponseDetails<T>& details) {
            return details;
        } catch (const RequestException& error) {
            return ResponseDetails<T>::api(error);
        } catch (const HttpError& error) {
            try {
                if (error.hasResponse()) return catchErrorApiHttpException(error);
                return catchErrorNetwork(ErrorValue::fromException(failure));
            } catch (...) {
                return catchInternalError(ErrorValue::fromException(std::current_exception()),
                                          std::nullopt);
            }
        } catch (const format::JsonFormatError&) {
            return decodingFailure(failure);
        } catch (const nlohmann::json::exception&) {
            return decodingFailure(failure);
        } catch (...) {
            try {
                return catchErrorNetwork(ErrorValue::fromException(failure));
            } catch (...) {
                return catchInternalError(ErrorValue::fromException(std::current_exception()),
                                          std::nullopt);
            }
        }
    }

    // An answer came but could not be read: the network did its part, so this is not a
    // connection problem to tell the staff about but an internal error.
    ResponseDetails<T> decodingFailure(const std::exception_ptr& failure) {
        try {
            return catchInternalError(ErrorValue::fromException(failure), std::nullopt);
        } catch (...) {
            return ResponseDetails<T>::unhandled(
                ErrorValue::fromException(std::current_exception()));
        }
    }

    void notifyCallbacks(const ResponseDetails<T>& details) {
        if (details.isError) {
            if (details.networkError) {
                if (!callOnErrorNetwork(*details.networkError))
                    callOnErrorUnhandled(*details.networkError);
            } else if (details.apiError) {
                if (!callOnErrorApi(*details.apiError))
                    callOnErrorUnhandled(ErrorValue::of(*details.apiError));
            } else if (details.unhandledError) {
                callOnErrorUnhandled(*details.unhandledError);
            }
        } else if (details.response) {
            const auto callbacks = m_responseCallbacks;
            for (const auto& callback : callbacks)
                if (callback) callback(*details.response);
        }
        if (details.isError) {
            const auto callbacks = m_finishWithErrorCallbacks;
            for (const auto& callback : callbacks)
                if (callback) callback(details);
        }
        const auto callbacks = m_finishCallbacks;
        for (const auto& callback : callbacks)
            if (callback) callback(details);
    }

    bool callOnErrorApi(const RequestException& error) {
        return callOnError(ErrorValue::of(error), m_apiExecutors);
    }
    bool callOnErrorNetwork(const ErrorValue& error) {
        return callOnError(error, m_networkExecutors);
    }
    bool callOnErrorUnhandled(const ErrorValue& error) {
        return callOnError(error, m_unhandledExecutors);
    }

    template <class E>
    bool callOnError(const ErrorValue& error, const std::vector<ErrorExecutor<E>>& executors) {
        // A handler may register or drop executors of the list it runs from.
        const auto snapshot = executors;  // NOLINT(performance-unnecessary-copy-initialization)
        if (callOnErrorWithFlagCheck(error, snapshot, false)) return true;
        return callOnErrorWithFlagCheck(error, snapshot, true);
    }

    /// Runs every executor of the wanted kind that matches; true when any passed the selectors.
    template <class E>
    bool callOnErrorWithFlagCheck(const ErrorValue& error,
                                  const std::vector<ErrorExecutor<E>>& executors,
                                  bool wantDefault) {
        const std::optional<RequestException> api = error.as<RequestException>();
        bool handled = false;
        for (const auto& executor : executors) {
            if (executor.isDefault != wantDefault) continue;
            if (api && executor.forCode && *executor.forCode != api->response().statusCode)
                continue;
            if (const std::optional<E> typed = error.as<E>()) {
                if (executor.handler) executor.handler(*typed);
                // No executor of this system provides display text, so it is not shown.
                (void)executor.callDisplayTextProvider(*typed);
            }
            handled = true;
        }
        return handled;
    }

    QCoro::Task<T> m_call;
    std::shared_ptr<const RequestExceptionMapperBase> m_mapper;
    bool m_sent = false;
    bool m_isSkip = false;
    bool m_isProgress = false;
    bool m_isProgressCancelable = false;
    std::optional<ProgressKey> m_progressKey;
    DisplayErrorFunction m_displayError;
    bool m_isErrorDisplayed = false;
    std::vector<ResponseCallback> m_responseCallbacks;
    std::vector<FinishCallback> m_finishCallbacks;
    std::vector<FinishCallback> m_finishWithErrorCallbacks;
    std::vector<std::function<void()>> m_cancelCallbacks;
    std::vector<ErrorExecutor<RequestException>> m_apiExecutors;
    std::vector<ErrorExecutor<ErrorValue>> m_networkExecutors;
    std::vector<ErrorExecutor<ErrorValue>> m_unhandledExecutors;
    // Guards the overlay's cancel callback, which may fire after this request is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace vitrel::support::rest
