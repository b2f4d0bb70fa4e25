/*
 * Decides what the home screen shows, runs the link check and times the settings icon. Context and
 * display-scale notifications both end in rebuild(), which settles the decision before it raises
 * the revision, so a handler of revisionChanged already reads the new decision. The link check is
 * a coroutine whose steps run strictly in order, and a step that fails ends the run and leaves the
 * repeat to a retry callback that calls checkConfig() again.
 */
#include "ui/home/ScreenHomeModel.h"

#include <QTimer>
#include <algorithm>

#include "app/branding/text/TranslationLookup.h"
#include "app/models/AppContext.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/debug/DebugPayload.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Masking.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/service/DialogConnect.h"
#include "ui/shell/CaughtStep.h"
#include "ui/shell/DetachedTask.h"

namespace vitrel::ui::home {

using app::branding::AppTranslates;
using support::format::Json;
using support::registry::locate;
using support::registry::ServiceRegistry;

ScreenHomeModel::ScreenHomeModel(QObject* parent)
    : QObject(parent),
      m_hideTimer(new QTimer(this)),
      // The decision also reads the carousel images and promotions from the context service.
      m_follower([this](const app::models::AppContext*) { rebuild(); }) {
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kSettingsIconTime);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { setSettingsIconVisible(false); });

    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::services::ServiceDisplayScale>()) {
        auto scale = registry.get<app::services::ServiceDisplayScale>();
        // Held weakly, so the model does not keep the service alive; the listener id is kept
        // because the destructor needs it to remove the callback.
        m_scale = scale;
        m_scaleListener = scale->addListener([this] { rebuild(); });
    }
    // decide() rather than rebuild(): this is the first state, so the revision is not raised for
    // it.
    decide();
}

ScreenHomeModel::~ScreenHomeModel() {
    // The callback captures this, so it has to be removed before the object goes. If the service
    // is already gone, lock() gives null and there is nothing to remove it from.
    if (auto scale = m_scale.lock()) scale->removeListener(m_scaleListener);
    m_hideTimer->stop();
}

HomeDecision HomeDecision::of(const app::models::AppContext* context,
                              const std::vector<std::string>& greetingImages,
                              std::size_t promotions) {
    HomeDecision d;
    // A context that does not say whether its order is open counts as not open. The early return
    // leaves the three panel flags false, so the carousel wins over the payment card even when the
    // POS is at its payment screen.
    if (context && !context->orderOpened().value_or(false) && !greetingImages.empty()) {
        d.showIdle = true;
        d.idleImage = QString::fromStdString(greetingImages.front());
        return d;
    }
    const app::models::Order* order = context && context->order() ? &*context->order() : nullptr;
    d.showClient = order && order->client().has_value();
    d.showPromoBar = promotions > 0 || (order && !order->loyalty().recommendations().empty());
    // Either half is enough, so the card can show for a context without an order.
    d.showPayment = (context && context->isPaymentScreen()) || (order && order->isPayed());
    return d;
}

void ScreenHomeModel::decide() {
    auto& registry = ServiceRegistry::instance();
    // Without a context service this default stands: the two panels with no client, promotions bar
    // or payment card.
    HomeDecision next;
    if (registry.isRegistered<app::services::ServiceAppContext>()) {
        auto contexts = registry.get<app::services::ServiceAppContext>();
        const auto& context = contexts->context();
        next = HomeDecision::of(context ? &*context : nullptr, contexts->getGreetingPromoImages(),
                                contexts->getPromotions().size());
    }
    if (next == m_decision) return;
    m_decision = std::move(next);
    Q_EMIT decisionChanged();
}

void ScreenHomeModel::rebuild() {
    decide();
    // Raised even when the decision came out equal, because a scale change alters isWideScreen and
    // leftShare, which are notified by revisionChanged and are not part of the decision.
    ++m_revision;
    Q_EMIT revisionChanged();
}

bool ScreenHomeModel::isWideScreen() const {
    auto& registry = ServiceRegistry::instance();
    // Without a scale service the screen counts as wide, so leftShare() gives 540 / 1024, about
    // 0.527.
    return !registry.isRegistered<app::services::ServiceDisplayScale>() ||
           registry.get<app::services::ServiceDisplayScale>()->isWideScreen();
}

qreal ScreenHomeModel::leftShare() const {
    return isWideScreen() ? 540.0 / 1024.0 : 0.5;
}

void ScreenHomeModel::logScreenParams(qreal width, qreal height) const {
    support::logging::logI("ScreenParams isWideScreen[" +
                           std::string(isWideScreen() ? "true" : "false") + "] width[" +
                           QString::number(width).toStdString() + "] height[" +
                           QString::number(height).toStdString() + "]");
}

void ScreenHomeModel::checkConfig() {
    shell::startDetached(runCheckConfig(), "ScreenHome.checkConfig");
}

QCoro::Task<> ScreenHomeModel::runCheckConfig() {
    // The model can be destroyed while a step is awaited. This pointer then reads null, so it is
    // tested before a member is touched after an await.
    QPointer<ScreenHomeModel> self(this);
    // Without a pairing there is nothing to connect with: the dialog runs on its own, this run
    // ends, and no failure is counted.
    if (!locate<app::services::ServicePayloads>()->data()) {
        shell::startDetached(service::DialogConnect::show(false), "DialogConnect.show");
        co_return;
    }

    shell::CaughtStepOptions options;
    options.cancelledLine = "Link check cancelled";  // the staff's choice: no alert, no retry
    options.owner = this;
    options.retry = [self] {
        if (!self) return;
        // Counted when the retry runs, not when the step fails. The delay below was read before
        // that, so the first failure's alert waits 30 s, and the alert of the check it starts
        // waits 60 s.
        ++self->m_failedChecks;
        self->checkConfig();
    };
    options.retryAfter = linkRetryDelay(m_failedChecks);
    // Gives each step its own copy of the shared options, differing only in the failure line. The
    // options are captured by reference, which holds across the awaits because both live in the
    // coroutine's frame.
    const auto step = [&options](std::string failureLine) {
        shell::CaughtStepOptions stepOptions = options;
        stepOptions.failureLine = std::move(failureLine);
        return stepOptions;
    };

    auto auth = locate<app::services::ServiceAuth>();
    // A token already held is kept, and the run goes straight to connecting.
    if (!auth->isContainsToken()) {
        const auto token =
            co_await shell::runCaught(auth->getNewToken(true), step("Failed get new token"));
        if (!token.done() || !self) co_return;
    }

    auto terminals = locate<app::services::ServiceTerminals>();
    const auto connected = co_await shell::runCaught(
        terminals->sendConnect({.showDefaultErrors = false}), step("Failed connect to terminals"));
    if (!connected.done()) co_return;
    const auto subscribed = co_await shell::runCaught(
        terminals->sendSubscribe({.withProgressDialog = false, .showDefaultErrors = false}),
        step("Failed subscribe to updates"));
    // Only a run that got through the subscription clears the count; a connect that succeeds
    // before a failed subscribe leaves the delay growing.
    if (subscribed.done() && self) self->m_failedChecks = 0;
}

std::chrono::milliseconds ScreenHomeModel::linkRetryDelay(int failedChecks) {
    constexpr std::chrono::milliseconds first{30000};
    constexpr std::chrono::milliseconds longest{600000};
    std::chrono::milliseconds delay = first;
    // The loop stops once the limit is reached, so a large count cannot overflow the delay. Four
    // failures give 480 s; five give 960 s, which the min below cuts to 600 s, as for every higher
    // count.
    for (int i = 0; i < failedChecks && delay < longest; ++i) delay *= 2;
    return std::min(delay, longest);
}

void ScreenHomeModel::onDoubleTap() {
    // Stopped in both cases: hiding must leave no timer running, and showing starts a full
    // interval again.
    m_hideTimer->stop();
    setSettingsIconVisible(!m_settingsIconVisible);
    if (m_settingsIconVisible) m_hideTimer->start();
}

bool ScreenHomeModel::isSettingsTimerActive() const {
    return m_hideTimer->isActive();
}

void ScreenHomeModel::setSettingsIconVisible(bool visible) {
    if (m_settingsIconVisible == visible) return;
    m_settingsIconVisible = visible;
    Q_EMIT settingsIconVisibleChanged();
}

debug::DebugPayloadHandle* ScreenHomeModel::debugPayload() const {
    support::debug::DebugPayload payload("ScreenHome");
    auto& registry = ServiceRegistry::instance();
    std::string terminalId;
    // Stays JSON null when there is no terminals service or it holds no data, so the payload is
    // still built; the context below is treated alike.
    Json config = nullptr;
    if (registry.isRegistered<app::services::ServiceTerminals>()) {
        auto terminals = registry.get<app::services::ServiceTerminals>();
        terminalId = terminals->terminalId();
        // The viewer and its export are for staff, but the PIN, tokens and broker password
        // never show in them, as in the log lines.
        if (terminals->data())
            config = support::rest::Masking::json(terminals->data()->config().toJson());
    }
    Json context = nullptr;
    if (registry.isRegistered<app::services::ServiceAppContext>()) {
        if (const auto& current = registry.get<app::services::ServiceAppContext>()->context())
            context = support::rest::Masking::json(current->toJson());
    }
    payload.put("terminalId", terminalId);
    payload.put("config", config);
    payload.put("context", context);
    if (registry.isRegistered<app::services::ServiceRabbit>()) {
        payload.put("oversizedMessagesDropped",
                    registry.get<app::services::ServiceRabbit>()->oversizedDropped());
    }
    // No parent is passed here. When QML makes the call, its engine takes ownership of a returned
    // object that has no parent; a C++ caller has to see to its deletion.
    return new debug::DebugPayloadHandle(std::move(payload));
}

}  // namespace vitrel::ui::home
