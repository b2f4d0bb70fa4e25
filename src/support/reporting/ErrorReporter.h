#pragma once
// The error-reporting client: turns reports into envelopes of the Sentry service and sends them
// to the DSN's envelope endpoint in the background. Reports wait in a bounded queue (the oldest
// is dropped beyond its size) and a few are sent at a time; the callers are never blocked and
// never see an exception. With an empty or invalid DSN it is off and sends nothing.
// Lives on one thread (the UI's); calls from other threads are handed over to it.

#include <QObject>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string>

#include "support/reporting/Breadcrumb.h"
#include "support/reporting/ReportEvent.h"
#include "support/reporting/SentryDsn.h"
#include "support/reporting/SentryEnvelope.h"
#include "support/rest/FailureReporter.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vitrel::support::reporting {

class ErrorReporter : public QObject, public rest::FailureReporter {
    Q_OBJECT
public:
    struct Options {
        std::string dsn;  ///< secret: never logged; empty turns reporting off
        std::string release;
        std::string environment = "production";
        std::size_t maxQueued = 100;
        std::size_t maxBreadcrumbs = 100;
        int maxInFlight = 3;
        std::chrono::milliseconds sendTimeout{30000};
    };

    explicit ErrorReporter(Options options, QObject* parent = nullptr);
    ~ErrorReporter() override;

    bool isEnabled() const { return m_dsn.has_value(); }

    /// Queues one report. Credentials in it are masked when it is encoded, right here.
    void capture(ReportEvent report) noexcept;
    /// A report of an error given by its type name and text.
    void reportError(std::string type, std::string text,
                     std::optional<std::string> stackTrace = std::nullopt) noexcept;
    /// A report of a caught exception, named by its dynamic type.
    void reportException(const std::exception& error,
                         std::optional<std::string> stackTrace = std::nullopt) noexcept;
    /// The HTTP layer's reports (failed requests, errors without an answer).
    void reportRequestFailure(const rest::RequestFailureReport& failure) override;
    void reportError(const rest::ErrorReport& error) override;

    /// Remembers a step for the following reports (the latest maxBreadcrumbs are kept).
    void addBreadcrumb(std::string category, std::string message) noexcept;

    /// Reports waiting to be sent.
    std::size_t queuedCount() const { return m_queue.size(); }
    /// Reports being sent now.
    int inFlightCount() const { return m_inFlight; }
    /// Reports dropped because the queue was full, since start.
    std::uint64_t droppedCount() const { return m_dropped; }

private:
    struct Pending {
        std::string eventId;
        std::string eventText;
    };

    void enqueue(const ReportEvent& report);
    void schedulePump();
    void pump();
    void send(const Pending& pending);
    void onFinished(QNetworkReply* reply);
    void noteFailure(const std::string& reason);

    Options m_options;
    std::optional<SentryDsn> m_dsn;
    QByteArray m_authHeader;
    SentryEnvelope::Context m_context;
    QNetworkAccessManager* m_network = nullptr;
    std::deque<Pending> m_queue;
    std::deque<Breadcrumb> m_breadcrumbs;
    int m_inFlight = 0;
    std::uint64_t m_dropped = 0;
    bool m_pumpScheduled = false;
    bool m_failureLogged = false;
    bool m_overflowLogged = false;
};

}  // namespace vitrel::support::reporting
