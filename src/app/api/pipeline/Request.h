#pragma once
// The application's request: RequestBase with the default error alerts, the reaction to an
// expired auth session (401) and the reporting of failures.
//
//   Request<RootPayload> request(payloads.getPayload(code));
//   request.onResponse(...).onErrorApi(on404, 404).withProgressDialog();
//   co_await request.send();
//
// With isShowDefaultErrors (default) network, API and unhandled errors that no own executor
// handled show an alert (`errorConnection`, the mapped message, `errorUnknown`). With
// isAutoCatchTokenError (default) a 401 while the auth session holds a token shows `authErrorTitle`
// and drops the token (SessionSink::signOut); the pairing stays, so the display is never unpaired
// by a token problem.

#include <optional>
#include <string>
#include <utility>

#include "app/api/pipeline/RequestSupport.h"
#include "support/rest/RequestBase.h"

namespace vitrel::app::api {

struct RequestFlags {
    bool isAutoCatchTokenError = true;
    bool isShowDefaultErrors = true;
};

template <class T>
class Request : public support::rest::RequestBase<T> {
    using Base = support::rest::RequestBase<T>;

public:
    explicit Request(QCoro::Task<T> call, RequestFlags flags = {})
        : Base(std::move(call), RequestSupport::mapper()),
          m_flags(flags),
          m_connectionErrorText(RequestSupport::connectionErrorText()),
          m_generalErrorText(RequestSupport::generalErrorText()) {
        if (!m_flags.isShowDefaultErrors) return;
        this->onErrorNetworkDefault([this](const support::rest::ErrorValue& error) {
            m_lastErrorDetail = error.text();
            this->displayError(m_connectionErrorText);
        });
        this->onErrorApiDefault([this](const support::rest::RequestException& error) {
            m_lastErrorDetail = error.toString();
            this->displayError(error.displayText());
        });
        this->onErrorUnhandledDefault([this](const support::rest::ErrorValue& error) {
            m_lastErrorDetail = error.text();
            this->displayError(m_generalErrorText);
        });
        this->setDisplayErrorFunction([this](const std::optional<std::string>& text) {
            RequestSupport::showAlert(text, m_lastErrorDetail);
        });
    }

    bool isAutoCatchTokenError() const { return m_flags.isAutoCatchTokenError; }
    bool isShowDefaultErrors() const { return m_flags.isShowDefaultErrors; }
    /// Technical detail of the last error, shown in the alert's detail area.
    const std::string& lastErrorDetail() const { return m_lastErrorDetail; }
    const std::string& connectionErrorText() const { return m_connectionErrorText; }
    const std::string& generalErrorText() const { return m_generalErrorText; }

protected:
    support::rest::ResponseDetails<T> catchErrorApiHttpException(
        const support::rest::HttpError& error) override {
        RequestSupport::reportHttpFailure(error);
        if (m_flags.isAutoCatchTokenError && error.response() &&
            error.response()->statusCode == 401 && RequestSupport::sessionHoldsToken()) {
            this->hideProgress();
            // A request the user cancelled shows nothing, but the rejected auth session still ends.
            if (!this->isSkip()) this->displayError(RequestSupport::authErrorText());
            RequestSupport::clearSession();
        }
        return Base::catchErrorApiHttpException(error);
    }

    support::rest::ResponseDetails<T> catchErrorNetwork(
        const support::rest::ErrorValue& error) override {
        RequestSupport::reportError(error, std::nullopt);
        return Base::catchErrorNetwork(error);
    }

    support::rest::ResponseDetails<T> catchInternalError(
        const support::rest::ErrorValue& error,
        const std::optional<std::string>& stackTrace) override {
        RequestSupport::reportError(error, stackTrace);
        return Base::catchInternalError(error, stackTrace);
    }

private:
    RequestFlags m_flags;
    std::string m_lastErrorDetail;
    std::string m_connectionErrorText;
    std::string m_generalErrorText;
};

}  // namespace vitrel::app::api
