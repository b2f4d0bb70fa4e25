#include "ui/service/DialogConnectModel.h"

#include <QPointer>
#include <memory>
#include <optional>

#include "app/models/backend/RootPayload.h"
#include "app/services/link/ListenFailedError.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServiceLink.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/FailureReporter.h"
#include "ui/service/DialogStatus.h"
#include "ui/service/DialogTexts.h"
#include "ui/shell/ButtonTask.h"
#include "ui/shell/CaughtStep.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/widgets/WidgetAlertModel.h"

namespace vitrel::ui::service {

using app::branding::AppTranslates;
using app::models::RootPayload;
using support::registry::locate;

namespace {

bool isListenFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const app::services::ListenFailedError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The subscription runs on behind the status dialog; nobody waits for it.
QCoro::Task<> subscribe() {
    co_await locate<app::services::ServiceTerminals>()->sendSubscribe({.withProgressDialog = true});
}

}  // namespace

DialogConnectModel::DialogConnectModel(QObject* parent)
    : QObject(parent),
      m_connectTask(new shell::ButtonTask(
          "DialogConnect.connect", [this] { return connectWith(m_code.trimmed()); }, this)) {}

void DialogConnectModel::setCode(const QString& code) {
    if (code == m_code) return;
    const bool couldSubmit = canSubmit();
    m_code = code;
    Q_EMIT codeChanged();
    setWrongCode(false);
    if (canSubmit() != couldSubmit) Q_EMIT canSubmitChanged();
}

void DialogConnectModel::setWrongCode(bool wrong) {
    if (wrong == m_wrongCode) return;
    m_wrongCode = wrong;
    Q_EMIT wrongCodeChanged();
}

void DialogConnectModel::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    Q_EMIT runningChanged();
}

void DialogConnectModel::setClosed() {
    m_open = false;
}

QString DialogConnectModel::confirmationMessage(const QString& restaurantName) {
    return fillPlaces(translated(AppTranslates::connectConfirmMessage), {restaurantName});
}

void DialogConnectModel::submit() {
    if (!canSubmit() || m_running) return;
    m_connectTask->run();
}

QCoro::Task<> DialogConnectModel::connectWith(QString code) {
    if (m_running) co_return;
    QPointer<DialogConnectModel> self(this);
    setRunning(true);
    try {
        co_await runFlow(std::move(code));
    } catch (...) {
        // Nothing of the flow is meant to throw; whatever does must not leave the button busy.
        support::logging::logUnhandledError(
            support::logging::describeException(std::current_exception()), "DialogConnect.connect");
        support::rest::reportException(std::current_exception());
    }
    if (self) setRunning(false);
}

QCoro::Task<> DialogConnectModel::runFlow(QString code) {
    QPointer<DialogConnectModel> self(this);
    const auto stillOpen = [&self] { return self && self->m_open; };

    // Token. The request runs without the pipeline's alerts: the failure is shown here.
    auto auth = locate<app::services::ServiceAuth>();
    if (!auth->isContainsToken()) {
        shell::CaughtStepOptions options;
        options.failureLine = "Failed get new token";
        options.cancelledLine = "Token request cancelled";
        const auto token = co_await shell::runCaught(auth->getNewToken(true), std::move(options));
        if (!stillOpen()) co_return;
        if (token.outcome == shell::CaughtStep::Outcome::Failed)
            co_await shell::showErrorAlert(token.error, token.text);
        if (!token.done()) co_return;
    }

    // The pairing this dialog stored for the same code is still held: its registration failed
    // (the broker was away, say). The code may have expired since, so the retry registers again
    // without looking it up and asking once more.
    auto payloads = locate<app::services::ServicePayloads>();
    const bool registerStored = m_storedFor && *m_storedFor == code && payloads->data() &&
                                payloads->data()->terminalId() == m_storedTerminalId;
    if (!registerStored) {
        const auto payload = co_await lookUpAndConfirm(code);
        if (!stillOpen() || !payload) co_return;
        // Stored before the registration: a failing registration keeps it.
        payloads->setData(*payload);
        self->m_storedFor = code;
        self->m_storedTerminalId = payload->terminalId();
    }

    // A failed request was shown by the pipeline; a failure to listen on the broker's queue is
    // shown here. Either goes the way of every unhandled error.
    shell::CaughtStepOptions options;
    options.where = "DialogConnect.connect";
    options.cancelledLine = "Terminal registration cancelled";
    const auto connected = co_await shell::runCaught(
        locate<app::services::ServiceTerminals>()->sendConnect(), std::move(options));
    if (connected.outcome == shell::CaughtStep::Outcome::Failed && stillOpen() &&
        isListenFailure(connected.error))
        co_await shell::showErrorAlert(connected.error, connected.text);
    if (!connected.done()) co_return;
    if (!stillOpen()) co_return;
    self->m_storedFor.reset();

    shell::startDetached(subscribe(), "DialogConnect.subscribe");
    auto navigator = locate<shell::ToolsNavigator>();
    navigator->clearBackStack();
    if (navigator->hasContext()) shell::startDetached(DialogStatus::show(), "DialogStatus.show");
}

QCoro::Task<std::optional<RootPayload>> DialogConnectModel::lookUpAndConfirm(QString code) {
    QPointer<DialogConnectModel> self(this);
    const auto stillOpen = [&self] { return self && self->m_open; };

    // The payload for the code as entered.
    auto lookup = co_await locate<app::services::ServiceLink>()->lookUpCode(code.toStdString());
    if (!stillOpen()) co_return std::nullopt;
    if (!lookup.payload) {
        if (lookup.wrongCode) self->setWrongCode(true);
        co_return std::nullopt;
    }
    auto& payload = lookup.payload;

    // Confirmation naming the restaurant.
    widgets::WidgetAlertModel::Options confirm;
    confirm.title = translated(AppTranslates::connectConfirmTitle);
    confirm.message = confirmationMessage(QString::fromStdString(payload->restaurantName()));
    confirm.buttonText = translated(AppTranslates::connectConfirmAccept);
    confirm.secondaryButtonText = translated(AppTranslates::buttonCancel);
    confirm.onButtonTapResult = QStringLiteral("true");
    const QVariant answer = co_await widgets::WidgetAlertModel::show(std::move(confirm), true);
    if (!stillOpen() || !isConfirmed(answer)) co_return std::nullopt;
    co_return payload;
}

}  // namespace vitrel::ui::service
