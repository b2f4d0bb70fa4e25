/*
 * Turns errors, failed requests and breadcrumbs into Sentry envelopes and posts them without
 * blocking the caller. The report methods fill a ReportEvent and end in capture, which moves to
 * the reporter's thread, where enqueue encodes the event and queues it. A zero-delay timer then
 * starts pump, which sends until maxInFlight is reached, and each finished reply calls pump again.
 * The queue, breadcrumbs and in-flight count are changed on that one thread and have no lock. A
 * parsed DSN is the on switch: without it the public calls return at once.
 */
#include "support/reporting/ErrorReporter.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <boost/core/demangle.hpp>
#include <typeinfo>

#include "support/logging/Log.h"

namespace vitrel::support::reporting {

namespace {

constexpr const char* kTag = "ErrorReporter";

/// Runs `work` on the reporter's thread: at once when already there, else queued.
template <class Work>
void onOwnerThread(ErrorReporter* self, Work work) {
    if (QThread::currentThread() == self->thread()) {
        work();
        return;
    }
    // Qt discards a queued call when its target is destroyed first, so work that captured the
    // reporter does not run after it is gone.
    QMetaObject::invokeMethod(self, std::move(work), Qt::QueuedConnection);
}

}  // namespace

ErrorReporter::ErrorReporter(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    // A limit of 0 would make enqueue drop each report it has just added, and maxInFlight below 1
    // would keep pump from ever sending.
    if (m_options.maxQueued == 0) m_options.maxQueued = 1;
    if (m_options.maxInFlight < 1) m_options.maxInFlight = 1;
    m_context.release = m_options.release;
    m_context.environment = m_options.environment;
    if (m_options.dsn.empty()) {
        logging::TaggedLogger::info(kTag, "no DSN: error reporting is off");
        return;
    }
    m_dsn = SentryDsn::parse(m_options.dsn);
    if (!m_dsn) {
        logging::TaggedLogger::error(kTag, "the DSN is not valid: error reporting is off");
        return;
    }
    m_authHeader = m_dsn->authHeader(std::string(SentryEnvelope::kClientName) + "/" +
                                     std::string(SentryEnvelope::kClientVersion));
    m_network = new QNetworkAccessManager(this);
}

// Reports still waiting are lost here: the queue lives in memory only and nothing flushes it.
ErrorReporter::~ErrorReporter() = default;

void ErrorReporter::capture(ReportEvent report) noexcept {
    if (!isEnabled()) return;
    try {
        onOwnerThread(this, [this, report = std::move(report)] {
            // A queued call runs later from the event loop, outside the outer try, so it needs its
            // own handler to keep an encoding error from escaping into Qt.
            try {
                enqueue(report);
            } catch (...) {
                noteFailure("a report could not be encoded");
            }
        });
    } catch (...) {
        noteFailure("a report could not be queued");
    }
}

void ErrorReporter::reportError(std::string type, std::string text,
                                std::optional<std::string> stackTrace) noexcept {
    if (!isEnabled()) return;
    try {
        ReportEvent report;
        report.exceptionType = std::move(type);
        report.exceptionValue = std::move(text);
        report.stackTrace = std::move(stackTrace);
        capture(std::move(report));
    } catch (...) {
        noteFailure("a report could not be queued");
    }
}

void ErrorReporter::reportException(const std::exception& error,
                                    std::optional<std::string> stackTrace) noexcept {
    if (!isEnabled()) return;
    try {
        // typeid on a reference to a polymorphic type gives the dynamic type, so a
        // std::runtime_error is reported as such and not as std::exception. Demangling makes the
        // name readable.
        reportError(boost::core::demangle(typeid(error).name()), error.what(),
                    std::move(stackTrace));
    } catch (...) {
        noteFailure("a report could not be queued");
    }
}

// Copies the fields, because the report may be encoded after the caller's object is gone. A
// missing query string becomes an empty one, and an empty transaction is left unset.
void ErrorReporter::reportRequestFailure(const rest::RequestFailureReport& failure) {
    if (!isEnabled()) return;
    try {
        ReportEvent report;
        report.message = failure.message;
        report.exceptionType = failure.exceptionType;
        report.exceptionValue = failure.message;
        report.mechanism = failure.mechanismType;
        report.mechanismDescription = failure.mechanismDescription;
        report.stackTrace = failure.stackTrace;
        ReportEvent::Request request;
        request.url = failure.url;
        request.method = failure.method;
        request.queryString = failure.queryString.value_or(std::string());
        request.headers = failure.headers;
        request.body = failure.requestBody;
        report.request = std::move(request);
        ReportEvent::Response response;
        response.statusCode = failure.statusCode;
        response.body = failure.responseBody;
        response.bodySize = failure.bodySize;
        report.response = std::move(response);
        if (!failure.transaction.empty()) report.transaction = failure.transaction;
        report.tags = failure.tags;
        capture(std::move(report));
    } catch (...) {
        noteFailure("a report could not be queued");
    }
}

void ErrorReporter::reportError(const rest::ErrorReport& error) {
    if (!isEnabled()) return;
    try {
        reportError(error.type, error.message, error.stackTrace);
    } catch (...) {
        noteFailure("a report could not be queued");
    }
}

void ErrorReporter::addBreadcrumb(std::string category, std::string message) noexcept {
    if (!isEnabled()) return;
    try {
        onOwnerThread(
            this, [this, category = std::move(category), message = std::move(message)]() mutable {
                // The time is taken when this runs on the reporter's thread, so a step from
                // another thread is stamped slightly late.
                m_breadcrumbs.push_back(
                    {SentryEnvelope::now(), std::move(category), std::move(message)});
                while (m_breadcrumbs.size() > m_options.maxBreadcrumbs) m_breadcrumbs.pop_front();
            });
    } catch (...) {
        // a lost breadcrumb is not worth a line
    }
}

// Encodes at once, so the report carries the breadcrumbs known now and not those added while it
// waits. With maxQueued at 100, the 101st waiting report pushes out the first and m_dropped rises
// by one. Reports in flight have left the queue and do not count towards the limit.
void ErrorReporter::enqueue(const ReportEvent& report) {
    Pending pending;
    pending.eventId = SentryEnvelope::newEventId();
    pending.eventText = format::dumpJson(SentryEnvelope::event(
        report, m_breadcrumbs, pending.eventId, SentryEnvelope::now(), m_context));
    m_queue.push_back(std::move(pending));
    while (m_queue.size() > m_options.maxQueued) {
        m_queue.pop_front();
        ++m_dropped;
        if (!m_overflowLogged) {
            m_overflowLogged = true;
            logging::TaggedLogger::error(kTag, "too many reports waiting: the oldest are dropped");
        }
    }
    schedulePump();
}

void ErrorReporter::schedulePump() {
    // Sending starts from the event loop, so a burst of reports is queued (and trimmed) first.
    if (m_pumpScheduled) return;
    m_pumpScheduled = true;
    QTimer::singleShot(0, this, [this] { pump(); });
}

void ErrorReporter::pump() {
    m_pumpScheduled = false;
    while (m_inFlight < m_options.maxInFlight && !m_queue.empty()) {
        const Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        send(next);
    }
    // Only an emptied queue re-arms the overflow message, so one long jam is logged once and not
    // for each dropped report.
    if (m_queue.empty()) m_overflowLogged = false;
}

void ErrorReporter::send(const Pending& pending) {
    QNetworkRequest request(m_dsn->envelopeUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", m_authHeader);
    // Without a timeout a stalled connection would hold its in-flight slot, and maxInFlight of
    // them would stop all sending.
    request.setTransferTimeout(static_cast<int>(m_options.sendTimeout.count()));
    const QByteArray body = SentryEnvelope::envelope(pending.eventId, m_dsn->publicDsn(),
                                                     SentryEnvelope::now(), pending.eventText);
    QNetworkReply* reply = m_network->post(request, body);
    ++m_inFlight;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void ErrorReporter::onFinished(QNetworkReply* reply) {
    // The reply is still emitting its signal here, so it may only be deleted later, from the event
    // loop.
    reply->deleteLater();
    --m_inFlight;
    // The attribute is unset when no HTTP answer arrived, and toInt() then gives 0, which selects
    // the network error branch. A failed report is not queued again, nor counted in m_dropped.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        m_failureLogged = false;
    } else if (status != 0) {
        noteFailure("the service answered with status " + std::to_string(status));
    } else {
        // Qt's error text can hold the address; its code name says enough.
        const char* name =
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        noteFailure(std::string("network error ") + (name ? name : std::to_string(reply->error())));
    }
    // The slot was released above, so the next waiting report can take it.
    pump();
}

void ErrorReporter::noteFailure(const std::string& reason) {
    if (m_failureLogged) return;
    // Set before logging, so a log call that throws or leads back here is not repeated. A 2xx
    // answer clears it.
    m_failureLogged = true;
    try {
        logging::TaggedLogger::error(
            kTag, "failed to send an error report (" + reason +
                      "); further failures are not logged until a report goes through");
    } catch (...) {
    }
}

}  // namespace vitrel::support::reporting
