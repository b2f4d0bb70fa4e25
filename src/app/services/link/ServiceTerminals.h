#pragma once
// Registers the display with the terminals service (connect) and subscribes it to the paired POS
// terminal's context, renewing the subscription before the POS session times out. Owns the
// display's own terminal id and the connect reply, and answers the settings PIN.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/TaskResponse.h"

class QTimer;

namespace vitrel::support::storage {
class ToolsStorage;
}
namespace vitrel::support::secrets {
class SecretProtector;
}
namespace vitrel::app::config {
class Config;
}
namespace vitrel::app::api {
class TerminalsRestClient;
}

namespace vitrel::app::services {

class AppContextReceiver;
class QueueListener;
class ServiceDevice;
class ServicePayloads;

/// How a connect is shown to the staff.
struct ConnectOptions {
    /// The pipeline's error alert on a failure (the link check shows its own).
    bool showDefaultErrors = true;
};

/// The waits between failed subscriptions: the first, doubling up to the longest, until one
/// succeeds. The defaults are the product's values; tests shorten them.
struct SubscribeRetryDelays {
    std::chrono::milliseconds first{30000};
    std::chrono::milliseconds longest{300000};
};

/// How a subscription request is shown to the staff.
struct SubscribeOptions {
    /// The progress overlay while the request runs.
    bool withProgressDialog = false;
    /// The pipeline's error alert on a failure.
    bool showDefaultErrors = true;
};

class ServiceTerminals {
public:
    // Monotonic: a step of the wall clock neither delays nor hastens the renewal.
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr const char* kKeyStorage = "ServiceTerminals.keyStorage";
    static constexpr const char* kKeyTerminalId = "ServiceTerminals.keyTerminalId";
    static constexpr const char* kTaskMethod = "vitrel_subscribe";
    static constexpr std::int64_t kTaskExpirySeconds = 60;
    static constexpr std::chrono::milliseconds kCheckPeriod = std::chrono::seconds(60);
    static constexpr std::int64_t kDefaultSessionTimeoutMinutes = 240;
    static constexpr const char* kOsName = "windows";

    /// What the service works with, handed over by its registration. The device and the REST
    /// client are needed only by connect and subscribe; without a context receiver the context
    /// of a subscription reply is not used; without a queue listener a connect does not listen.
    struct Collaborators {
        std::shared_ptr<const config::Config> config;
        std::shared_ptr<support::storage::ToolsStorage> storage;
        /// Protects the stored connect reply.
        std::shared_ptr<support::secrets::SecretProtector> protector;
        std::shared_ptr<ServicePayloads> payloads;
        std::shared_ptr<ServiceDevice> device;
        std::shared_ptr<api::TerminalsRestClient> client;
        std::shared_ptr<AppContextReceiver> contextReceiver;
        /// The intake that listens on the queue. Asked for when a connect needs it, not when
        /// this service is made: the intake holds this service.
        std::function<std::shared_ptr<QueueListener>()> queueListener;
    };

    /// `now` gives the current time (the monotonic clock when empty); `checkPeriod` is the delay of
    /// the subscription check; `retry` the waits after a failed subscription.
    explicit ServiceTerminals(Collaborators collaborators, Now now = {},
                              std::chrono::milliseconds checkPeriod = kCheckPeriod,
                              SubscribeRetryDelays retry = {});
    ~ServiceTerminals();
    ServiceTerminals(const ServiceTerminals&) = delete;
    ServiceTerminals& operator=(const ServiceTerminals&) = delete;

    /// Reads the stored connect reply (logged, removed and absent when it cannot be read) and
    /// the own terminal id, creating and storing a new random one on the first start.
    void init();

    /// Connect with the attributes "Device.os" and, when known, "Device.name", with the progress
    /// overlay. Stores and gives the reply. Throws the pipeline's error, ApiUnknownError "Failed
    /// terminals connect", or RequestCancelledError; when listening on the queue then fails,
    /// ListenFailedError with that failure as its cause (the reply stays stored).
    QCoro::Task<models::ConnectResponse> sendConnect(ConnectOptions options = {});

    /// The subscription task to the paired POS terminal. Nothing, without a request, when no
    /// pairing payload is held. Status 3: renews the subscription time and timer and publishes a
    /// context the reply carries. Another status throws FailedSubscribeError; failed requests
    /// throw as sendConnect does. Every failure (a cancelled overlay included) also schedules a
    /// background retry, 30 s after the first failure in a row, doubling up to 5 min: a display
    /// whose subscription lapsed would never receive a context again.
    QCoro::Task<std::optional<models::TaskResponse>> sendSubscribe(SubscribeOptions options = {});
    /// A subscription in the background, not awaited: no overlay, no alert; a failure is logged
    /// and retried as above. Does nothing without the device and the REST client, or without a
    /// pairing.
    void resubscribe();

    void updateSubscribedAt();
    /// Cancels a pending check, then schedules one after the check period.
    void startSubscriptionTimer();
    bool isSubscriptionTimerActive() const;
    /// The pending timer is a retry after a failed subscription (not the periodic check).
    bool isRetryPending() const { return m_retryPending; }
    /// Failed subscriptions since the last success.
    int failedSubscriptions() const { return m_failedSubscriptions; }
    /// The wait before the retry after `failures` failures in a row (1 or more).
    std::chrono::milliseconds retryDelay(int failures) const;
    /// The subscription check the timer runs: without a connect reply nothing happens; a
    /// subscription younger than the renewal age reschedules the check; otherwise sendSubscribe
    /// in the background (no overlay, no alert: the staff's link mark tells of a failure).
    QCoro::Task<> checkSubscription();

    /// New terminal configuration from the POS side: replaces the held reply's configuration
    /// data and stores the reply (setData), so it also holds after a restart.
    void updateConfig(models::TerminalConfigData data);
    /// Keeps the reply and stores it protected, or removes the stored one when absent. The log
    /// line masks the broker password and the settings PIN.
    void setData(std::optional<models::ConnectResponse> reply);
    /// The configured settings PIN, or the build's default PIN.
    std::string getSettingsPin() const;
    /// A settings PIN staff can type: empty (the service functions open without one) or 4 to 8
    /// decimal digits. Another PIN arriving from the POS side or the backend is refused with an
    /// error line, and the PIN held so far stays.
    static bool isUsableSettingsPin(const std::string& pin);
    /// Forgets the reply and cancels a pending check or retry; the terminal id and the
    /// subscription time stay.
    void clear();
    void onDispose();

    const std::string& terminalId() const { return m_terminalId; }
    const std::optional<models::ConnectResponse>& data() const { return m_data; }
    std::optional<Clock::time_point> subscribedAt() const { return m_subscribedAt; }

    /// Session timeout × 0.75, rounded to whole minutes with halves away from zero.
    static std::chrono::minutes renewalAge(std::int64_t sessionTimeoutMinutes);

private:
    QCoro::Task<> runCheck();
    /// The configuration with an unusable settings PIN replaced by the one held so far.
    models::TerminalConfigData withUsablePin(models::TerminalConfigData data) const;
    QCoro::Task<> runResubscribe();
    void scheduleRetry();

    Collaborators m_with;
    Now m_now;
    std::chrono::milliseconds m_checkPeriod;
    SubscribeRetryDelays m_retry;
    int m_failedSubscriptions = 0;
    bool m_retryPending = false;
    std::string m_terminalId;
    std::optional<models::ConnectResponse> m_data;
    std::optional<Clock::time_point> m_subscribedAt;
    std::unique_ptr<QTimer> m_timer;
};

}  // namespace vitrel::app::services
