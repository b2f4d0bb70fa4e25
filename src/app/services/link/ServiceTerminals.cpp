/*
 * Links the display to the backend in two steps: a connect whose reply is held in memory and
 * stored protected, then a subscription task sent to the paired terminal. One single-shot timer
 * carries the follow-up; m_retryPending tells whether its timeout is a retry or the periodic age
 * check. An accepted subscription resets the failure count and arms the check, a failed one arms a
 * retry with a growing wait. After init, the held reply changes only through setData, which
 * connect, updateConfig and clear share. init has to come first, because both requests send the
 * terminal id it loads.
 */
#include "app/services/link/ServiceTerminals.h"

#include "app/services/intake/QueueListener.h"

#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/api/clients/TerminalsRestClient.h"
#include "app/config/Config.h"
#include "app/models/backend/FailedSubscribeError.h"
#include "app/services/link/AppContextReceiver.h"
#include "app/services/link/LinkRequest.h"
#include "app/services/link/ListenFailedError.h"
#include "app/services/link/SecretPreferences.h"
#include "app/services/link/ServiceDevice.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/StoredRecord.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/Log.h"
#include "support/rest/Masking.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::services {

using namespace support::logging;
using namespace models;
using support::format::Json;

namespace {

constexpr const char* kUnknownFailure = "Failed terminals connect";

// Keeps minute arithmetic and time points far from overflow whatever the POS side sends.
constexpr std::int64_t kMaxTimeoutMinutes = 50'000'000;

// The reason a failed task gives: its "result" when that is text, the text form of the
// "message" entry of an object; other values carry no message.
std::optional<std::string> failureMessage(const std::optional<Json>& result) {
    if (!result) return std::nullopt;
    if (result->is_string()) return result->get<std::string>();
    if (result->is_object()) {
        auto it = result->find("message");
        if (it == result->end()) return std::nullopt;
        // Text is taken as it is, since dumping it as JSON would add quotes: {"message":"busy"}
        // gives busy, {"message":5} gives 5.
        if (it->is_string()) return it->get<std::string>();
        return support::format::dumpJson(*it);
    }
    return std::nullopt;
}

// Runs after the subscription is already recorded, so a missing receiver or a bad context neither
// fails the request nor schedules a retry.
void publishContext(AppContextReceiver* receiver, const Json& context) {
    if (!receiver) {
        logD("No receiver for the subscription's context");
        return;
    }
    if (!context.is_object()) {
        logE("Context of the subscription reply is not an object; ignored");
        return;
    }
    try {
        receiver->setContextJson(context);
    } catch (const std::exception& e) {
        // The subscription itself succeeded; only the context is dropped.
        logE("Context of the subscription reply is not readable; ignored", std::string(e.what()));
    }
}

}  // namespace

ServiceTerminals::ServiceTerminals(Collaborators collaborators, Now now,
                                   std::chrono::milliseconds checkPeriod,
                                   SubscribeRetryDelays retry)
    : m_with(std::move(collaborators)),
      m_now(now ? std::move(now) : Now([] { return Clock::now(); })),
      m_checkPeriod(checkPeriod),
      m_retry(retry),
      m_timer(std::make_unique<QTimer>()) {
    // Each run arms the next wait itself, because check and retry use different delays; a
    // repeating timer could also fire again while a request is still awaited.
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { runCheck(); });
}

// Defined here because the header only forward-declares QTimer, and unique_ptr needs the complete
// type to delete it.
ServiceTerminals::~ServiceTerminals() = default;

void ServiceTerminals::init() {
    {
        const SecretPreferences store(m_with.storage, m_with.protector);
        // Assigned directly instead of through setData, so that reading the reply does not write
        // it back. No timer starts here: the checks begin with the first accepted subscription.
        m_data = decodeStored<ConnectResponse>(store->getStringNullable(kKeyStorage), kKeyStorage,
                                               [&] { store->remove(kKeyStorage); });
    }
    auto storage = m_with.storage;
    m_terminalId = storage->getString(kKeyTerminalId);
    // The id is kept under its own key, apart from the connect reply, so clear() leaves it and the
    // display keeps its identity when it is linked again.
    if (m_terminalId.empty()) {
        m_terminalId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        storage->putString(kKeyTerminalId, m_terminalId);
    }
}

QCoro::Task<ConnectResponse> ServiceTerminals::sendConnect(ConnectOptions options) {
    const std::string deviceName = co_await m_with.device->getDeviceName();
    std::vector<Attribute> attributes{Attribute("Device.os", kOsName)};
    if (!deviceName.empty()) attributes.emplace_back("Device.name", deviceName);

    auto request = std::make_shared<api::Request<ConnectResponse>>(
        m_with.client->sendConnect(m_terminalId, m_with.config->componentName,
                                   ConnectData(std::move(attributes))),
        api::RequestFlags{.isAutoCatchTokenError = true,
                          .isShowDefaultErrors = options.showDefaultErrors});
    request->withProgressDialog();
    ConnectResponse reply = co_await sendForValue(request, "terminals.connect", kUnknownFailure);
    // Done before listening starts, so a queue failure below still leaves the reply held and
    // stored. The caller gets the reply as received; a refused PIN is replaced only in the held
    // copy.
    setData(reply);
    // Listening on the queue: the connect completes once the first queue set-up succeeded.
    if (auto listener = m_with.queueListener ? m_with.queueListener() : nullptr) {
        std::exception_ptr listenFailure;
        try {
            co_await listener->startListen(reply.rabbitMqConfig());
        } catch (...) {
            listenFailure = std::current_exception();
        }
        // Told apart from a failed request, which the pipeline has already shown.
        if (listenFailure)
            throw ListenFailedError(listenFailure,
                                    support::logging::describeException(listenFailure));
    }
    co_return reply;
}

QCoro::Task<std::optional<TaskResponse>> ServiceTerminals::sendSubscribe(SubscribeOptions options) {
    const std::string deviceName = co_await m_with.device->getDeviceName();
    // Looked up after the wait for the device name, so a pairing dropped meanwhile is noticed.
    // Returning here, outside the try, counts no failure and leaves the timer as it is.
    const auto payload = m_with.payloads->data();
    if (!payload) co_return std::nullopt;

    TaskData task(kTaskMethod, kTaskExpirySeconds,
                  TaskPayload(m_terminalId, deviceName, m_with.config->componentName));
    auto request = std::make_shared<api::Request<TaskResponse>>(
        m_with.client->sendTask(payload->terminalId(), payload->componentName(), std::move(task),
                                true),
        api::RequestFlags{.isAutoCatchTokenError = true,
                          .isShowDefaultErrors = options.showDefaultErrors});
    if (options.withProgressDialog) request->withProgressDialog();
    // Declared outside the try so that the steps after an accepted answer also stay outside: an
    // exception there must not count as a failed subscription.
    std::optional<TaskResponse> answer;
    try {
        answer = co_await sendForValue(request, "terminals.subscribe", kUnknownFailure);
        // Thrown inside the try, so a refused task takes the same retry path as a failed request.
        if (!answer->isSuccess()) throw FailedSubscribeError(failureMessage(answer->result()));
    } catch (...) {
        // Whoever asked, a lapsed subscription would leave the display deaf for good: retry.
        scheduleRetry();
        throw;
    }
    TaskResponse reply = std::move(*answer);
    // The age counts from the arrival of the answer, not from the sending of the request. Count,
    // time and timer are settled before the context goes out to other code.
    m_failedSubscriptions = 0;
    updateSubscribedAt();
    startSubscriptionTimer();
    if (reply.result()) publishContext(m_with.contextReceiver.get(), *reply.result());
    co_return reply;
}

void ServiceTerminals::updateSubscribedAt() {
    m_subscribedAt = m_now();
}

void ServiceTerminals::startSubscriptionTimer() {
    // Makes the coming timeout an age check; a flag left over from an earlier failure would force
    // a new subscription instead.
    m_retryPending = false;
    m_timer->stop();
    m_timer->start(m_checkPeriod);
}

// With the defaults, failures 1 to 5 wait 30, 60, 120, 240 and 300 s: the fifth doubling result,
// 480, is cut to the longest. Doubling stops once the longest is reached, so a high count cannot
// overflow the delay.
std::chrono::milliseconds ServiceTerminals::retryDelay(int failures) const {
    std::chrono::milliseconds delay = m_retry.first;
    for (int i = 1; i < failures && delay < m_retry.longest; ++i) delay *= 2;
    // When the longest wait is set below the first, the first one holds.
    return std::min(delay, std::max(m_retry.first, m_retry.longest));
}

// Foreground and background failures share this one counter and timer, so a new failure replaces
// the wait that is running.
void ServiceTerminals::scheduleRetry() {
    // Unlinked meanwhile: nothing to subscribe to.
    if (!m_data || !m_with.payloads->data()) return;
    ++m_failedSubscriptions;
    const auto delay = retryDelay(m_failedSubscriptions);
    logI("Subscription failed " + std::to_string(m_failedSubscriptions) +
         " time(s) in a row; next attempt in " + std::to_string(delay.count() / 1000) + " s");
    m_retryPending = true;
    m_timer->stop();
    m_timer->start(delay);
}

void ServiceTerminals::resubscribe() {
    if (!m_with.client || !m_with.device || !m_with.payloads->data()) return;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. Nobody would receive its exception, so runResubscribe catches it.
    runResubscribe();
}

QCoro::Task<> ServiceTerminals::runResubscribe() {
    try {
        co_await sendSubscribe({.withProgressDialog = false, .showDefaultErrors = false});
    } catch (const std::exception& e) {
        // Retried by itself: a warning, not an error.
        log(Level::Warning, "Subscription in the background failed", std::string(e.what()));
    }
}

bool ServiceTerminals::isSubscriptionTimerActive() const {
    return m_timer->isActive();
}

std::chrono::minutes ServiceTerminals::renewalAge(std::int64_t sessionTimeoutMinutes) {
    // Clamped before the sign is turned, as negating the smallest 64-bit value would overflow. The
    // largest age, 37,500,000 minutes, is 2.25e18 ns and still fits a 64-bit nanosecond clock.
    const std::int64_t t =
        std::clamp(sessionTimeoutMinutes, -kMaxTimeoutMinutes, kMaxTimeoutMinutes);
    // 0.75 × t with halves rounded away from zero, in integers: (3|t| + 2) / 4.
    const std::int64_t magnitude = (3 * (t < 0 ? -t : t) + 2) / 4;
    // 240 gives (720 + 2) / 4 = 180; 2 gives 8 / 4 = 2 for the exact 1.5; -2 gives -2.
    return std::chrono::minutes(t < 0 ? -magnitude : magnitude);
}

QCoro::Task<> ServiceTerminals::checkSubscription() {
    // The timer is not armed again here, so the periodic checks end once the reply is gone.
    if (!m_data) co_return;
    std::int64_t timeout = kDefaultSessionTimeoutMinutes;
    if (const auto& data = m_data->config().data(); data && data->sessionTimeoutMinutes())
        timeout = *data->sessionTimeoutMinutes();
    // With the default 240 minutes, a subscription up to 180 minutes old only re-arms the check. A
    // negative timeout puts the threshold in the future, so every check renews.
    const auto threshold = m_now() - renewalAge(timeout);
    if (m_subscribedAt && *m_subscribedAt >= threshold) {
        startSubscriptionTimer();
        co_return;
    }
    // A success restarts the timer; a failure schedules a retry. The guest sees no alert for a
    // renewal nobody asked for.
    co_await sendSubscribe({.withProgressDialog = false, .showDefaultErrors = false});
}

QCoro::Task<> ServiceTerminals::runCheck() {
    try {
        // The flag is consumed before the wait, so one set by a new failure during the request
        // survives. A retry skips the age check, because the last success may still be young
        // enough to make that check do nothing but re-arm.
        if (std::exchange(m_retryPending, false)) {
            if (!m_data) co_return;
            co_await sendSubscribe({.withProgressDialog = false, .showDefaultErrors = false});
            co_return;
        }
        co_await checkSubscription();
    } catch (const std::exception& e) {
        log(Level::Warning, "Subscription renewal failed", std::string(e.what()));
    }
}

void ServiceTerminals::updateConfig(TerminalConfigData data) {
    logI("data [" + support::format::dumpJson(support::rest::Masking::json(data.toJson())) + "]");
    // Without a connect reply there is nothing to attach the configuration to, so it is only
    // logged. A new session timeout counts from the next check; the running timer is left alone.
    if (!m_data) return;
    // Stored like the connect reply (which also refuses an unusable settings PIN): a rotated PIN or
    // session timeout must hold after a restart, also one without the backend, where no new connect
    // reply comes to replace it.
    setData(m_data->copyWith(m_data->config().copyWith(std::move(data))));
}

void ServiceTerminals::setData(std::optional<ConnectResponse> reply) {
    std::string shown = "null";
    if (reply) shown = support::format::dumpJson(support::rest::Masking::json(reply->toJson()));
    logI("Вызван " + shown);

    // Must come before m_data is replaced, because withUsablePin takes the fallback PIN from the
    // reply held until now.
    if (reply && reply->config().data())
        reply = reply->copyWith(reply->config().copyWith(withUsablePin(*reply->config().data())));
    m_data = std::move(reply);
    const SecretPreferences store(m_with.storage, m_with.protector);
    if (!m_data) {
        store->remove(kKeyStorage);
        return;
    }
    try {
        // Written unmasked, unlike the log line, since init rebuilds the whole reply from this
        // text.
        store->putString(kKeyStorage, support::format::dumpJson(m_data->toJson()));
    } catch (const std::exception& e) {
        // The reply stays usable in memory; an older stored reply must not outlive it.
        logE("Connect reply could not be stored protected", std::string(e.what()));
        store->remove(kKeyStorage);
    }
}

bool ServiceTerminals::isUsableSettingsPin(const std::string& pin) {
    if (pin.empty()) return true;
    if (pin.size() < 4 || pin.size() > 8) return false;
    // Compared with the ASCII digits directly, so the locale plays no part: "0042" passes, "12a4"
    // does not.
    return std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TerminalConfigData ServiceTerminals::withUsablePin(TerminalConfigData data) const {
    // An absent PIN passes unchanged and does not bring back the held one; getSettingsPin then
    // gives the default.
    if (!data.settingsPin() || isUsableSettingsPin(*data.settingsPin())) return data;
    std::optional<std::string> held;
    if (m_data && m_data->config().data()) held = m_data->config().data()->settingsPin();
    // The PIN itself is a secret: the line says only what is wrong with it.
    logE("Settings PIN refused: it must be 4 to 8 digits (got " +
         std::to_string(data.settingsPin()->size()) + " characters); the PIN held so far stays");
    // Only the PIN is swapped. With 1234 held, an incoming PIN "12" with timeout 60 becomes 1234
    // with timeout 60.
    return TerminalConfigData(data.sessionTimeoutMinutes(), std::move(held));
}

std::string ServiceTerminals::getSettingsPin() const {
    if (m_data) {
        // A PIN that is present but empty is returned as empty; only an absent one falls through
        // to the default.
        if (const auto& data = m_data->config().data(); data && data->settingsPin())
            return *data->settingsPin();
    }
    return m_with.config->defaultSettingsPin;
}

void ServiceTerminals::clear() {
    setData(std::nullopt);
    m_timer->stop();
    m_retryPending = false;
    // The next link starts again with the shortest retry wait. A request still running is not
    // cancelled, but its failure finds no reply in scheduleRetry and arms nothing.
    m_failedSubscriptions = 0;
}

void ServiceTerminals::onDispose() {
    // Stops only the timer; the held and the stored reply stay, so the next start can read the
    // link back.
    m_timer->stop();
    m_retryPending = false;
}

}  // namespace vitrel::app::services
