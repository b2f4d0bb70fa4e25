// End-to-end intake latency: a 50-line app context published on the display's exchange, through
// ServiceRabbit and ServiceAppContext, to EventAppContextChanged in this process.
//
//   latency: publish one message, wait for its event, repeat (median and 99th percentile)
//   rate:    publish many back to back, time from the first publish to the last event
//
// The broker is read from VITREL_BENCH_AMQP_HOST (127.0.0.1), VITREL_BENCH_AMQP_PORT (56900),
// VITREL_BENCH_AMQP_USER / _PASSWORD (vitrel-test) and VITREL_BENCH_AMQP_VHOST (vitrel).
// VITREL_BENCH_LATENCY_COUNT (1000) and VITREL_BENCH_RATE_COUNT (2000) set the message counts.
// No logger is registered unless VITREL_BENCH_LOG is set (then on stderr, for diagnosis), so the
// intake's log lines cost nothing in the figures. The POS side publishes through a plain blocking
// librabbitmq connection, so only the display's receiving path is under test.

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include "IntakeTestSupport.h"
#include "app/models/AppContext.h"
#include "app/models/EventAppContextChanged.h"
#include "app/models/backend/RabbitMQConfig.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/Json.h"
#include "support/logging/LogEvent.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/Logger.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/RunTask.h"

using namespace vitrel;
using namespace std::chrono_literals;
using app::models::AppContext;
using app::models::EventAppContextChanged;
using app::models::RabbitMQConfig;
using app::services::ServiceAppContext;
using app::services::ServiceRabbit;
using app::services::ServiceTerminals;
using support::format::Json;
using support::registry::ServiceRegistry;
using testsupport::run;

namespace {

using intaketest::kPosTerminal;
constexpr int kOrderLines = 50;
using Clock = std::chrono::steady_clock;

std::string envOr(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}

int envCount(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

RabbitMQConfig brokerAccount() {
    return RabbitMQConfig(envOr("VITREL_BENCH_AMQP_USER", "vitrel-test"),
                          envOr("VITREL_BENCH_AMQP_PASSWORD", "vitrel-test"),
                          envOr("VITREL_BENCH_AMQP_VHOST", "vitrel"),
                          envOr("VITREL_BENCH_AMQP_HOST", "127.0.0.1"),
                          envOr("VITREL_BENCH_AMQP_PORT", "56900"));
}

/// With VITREL_BENCH_LOG set: the intake's log lines except the per-message ones, on stderr.
struct StderrPrinter : support::logging::LogPrinter {
    std::vector<std::string> print(const support::logging::LogEvent& event) override {
        if (event.message.find("] Received ") == std::string::npos)
            std::fprintf(stderr, "log: %s%s\n", event.message.c_str(),
                         event.error ? (" | " + *event.error).c_str() : "");
        return {};
    }
};
struct NullOutput : support::logging::LogOutput {
    void output(const support::logging::OutputEvent&) override {}
};

/// The intake's services with a stored pairing, as the intake tests set them up; no logger
/// unless VITREL_BENCH_LOG is set.
std::unique_ptr<intaketest::IntakeEnvironment> intakeEnvironment() {
    app::services::ServiceRabbitTimings timings;
    timings.setupDelay = 200ms;
    timings.attemptInterval = 200ms;
    auto environment = std::make_unique<intaketest::IntakeEnvironment>(timings, false);
    if (!qEnvironmentVariableIsEmpty("VITREL_BENCH_LOG"))
        ServiceRegistry::instance().registerSingleton<support::logging::Logger>(
            std::make_shared<support::logging::Logger>(
                std::make_shared<support::logging::LogFilterAll>(),
                std::make_shared<StderrPrinter>(), std::make_shared<NullOutput>()));
    environment->pair(kPosTerminal);
    return environment;
}

/// The sample context with its order scaled to 50 lines, every one with product modifiers, some
/// with line modifiers and a second product; sent by the paired POS terminal.
Json fiftyLineContext() {
    std::ifstream in(VITREL_BENCH_CONTEXT);
    if (!in) throw std::runtime_error("cannot read " VITREL_BENCH_CONTEXT);
    Json context = Json::parse(in);
    static const char* const dishes[] = {"Борщ украинский с пампушками", "Пельмени домашние",
                                         "Хачапури по-аджарски", "Сырники со сметаной",
                                         "Латте 0,4 л"};
    static const char* const extras[] = {"Сметана 20%", "Двойная порция", "Без лука",
                                         "Сироп «Солёная карамель»"};
    Json items = Json::array();
    for (int i = 0; i < kOrderLines; ++i) {
        Json modifiers = Json::array();
        for (int m = 0; m < 1 + i % 3; ++m)
            modifiers.push_back(
                {{"name", extras[(i + m) % 4]},
                 {"quantity", 1 + m % 2},
                 {"price", m % 2 ? Json(std::to_string(30 + i) + ".50") : Json(25 + i)}});
        Json line = {
            {"itemType", 1},
            {"primary",
             {{"name", dishes[i % 5]},
              {"quantity", i % 7 == 0 ? Json(0.255 + i) : Json(1 + i % 4)},
              {"price", i % 5 == 0 ? Json(489.9 + i) : Json(std::to_string(190 + i) + ".00")},
              {"modifiers", modifiers}}}};
        if (i % 10 == 3)
            line["secondary"] = {{"name", "Морс облепиховый"}, {"quantity", 1}, {"price", 150}};
        line["modifiers"] =
            i % 4 == 0
                ? Json::array({{{"name", "Упаковка навынос"}, {"quantity", 1}, {"price", 25}}})
                : Json::array();
        items.push_back(std::move(line));
    }
    context["terminalId"] = kPosTerminal;
    context["order"]["orderItems"] = std::move(items);
    const AppContext decoded = AppContext::fromJson(context);  // throws when it is not one
    if (!decoded.order() || decoded.order()->orderItems().size() != kOrderLines)
        throw std::runtime_error("the scaled context lost order lines");
    return context;
}

/// Message bodies addressed to this display, each created a millisecond after the one before.
class MessageMaker {
public:
    MessageMaker(std::string terminalId, Json context)
        : m_terminalId(std::move(terminalId)), m_context(std::move(context)) {}

    QByteArray next() {
        const std::string at = QDateTime::fromMSecsSinceEpoch(m_epochMs + m_count, Qt::UTC)
                                   .toString(Qt::ISODateWithMs)
                                   .toStdString();
        ++m_count;
        Json body = {{"method", "create_task"},
                     {"data",
                      {{"id", "task-" + std::to_string(m_count)},
                       {"terminal_id", m_terminalId},
                       {"component_key", ServiceRabbit::kComponentKey},
                       {"relative_expiration", 60},
                       {"method", "gs_update_context"},
                       {"created_at", at},
                       {"payload", m_context}}}};
        return QByteArray::fromStdString(body.dump());
    }

private:
    std::string m_terminalId;
    Json m_context;
    qint64 m_epochMs = 1714557600000LL;
    qint64 m_count = 0;
};

/// Counts EventAppContextChanged and lets the caller wait for a given count.
class EventWaiter {
public:
    explicit EventWaiter(support::events::ToolsEventBus& bus)
        : m_subscription(
              bus.subscribe<EventAppContextChanged>([this](const EventAppContextChanged&) {
                  ++count;
                  last = Clock::now();
                  if (count >= m_target) m_loop.quit();
              })) {}
    ~EventWaiter() { m_subscription->unsubscribe(); }

    /// Runs the event loop until count reaches target; false on time-out.
    bool waitFor(long target, std::chrono::milliseconds limit) {
        if (count >= target) return true;
        m_target = target;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        timer.start(limit);
        m_loop.exec();
        m_target = LONG_MAX;
        return count >= target;
    }

    long count = 0;
    Clock::time_point last;

private:
    long m_target = LONG_MAX;
    QEventLoop m_loop;
    std::shared_ptr<support::events::EventBusSubscriber> m_subscription;
};

/// The POS side: a blocking librabbitmq connection of its own; publish returns once the frames
/// are written to the socket.
class PosPublisher {
public:
    explicit PosPublisher(const RabbitMQConfig& account) : m_conn(amqp_new_connection()) {
        amqp_socket_t* socket = amqp_tcp_socket_new(m_conn);
        if (!socket || amqp_socket_open(socket, account.host().c_str(),
                                        std::stoi(account.port())) != AMQP_STATUS_OK)
            throw std::runtime_error("publisher: cannot connect");
        const amqp_rpc_reply_t login =
            amqp_login(m_conn, account.vhost().c_str(), 0, 131072, 0, AMQP_SASL_METHOD_PLAIN,
                       account.user().c_str(), account.password().c_str());
        if (login.reply_type != AMQP_RESPONSE_NORMAL)
            throw std::runtime_error("publisher: login refused");
        amqp_channel_open(m_conn, 1);
        if (amqp_get_rpc_reply(m_conn).reply_type != AMQP_RESPONSE_NORMAL)
            throw std::runtime_error("publisher: channel refused");
    }
    ~PosPublisher() {
        amqp_channel_close(m_conn, 1, AMQP_REPLY_SUCCESS);
        amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(m_conn);
    }
    PosPublisher(const PosPublisher&) = delete;
    PosPublisher& operator=(const PosPublisher&) = delete;

    void publish(const std::string& exchange, const QByteArray& body) {
        amqp_basic_properties_t properties{};
        properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
        properties.content_type = amqp_cstring_bytes("application/json");
        properties.delivery_mode = 1;
        const amqp_bytes_t name = amqp_cstring_bytes(exchange.c_str());
        const amqp_bytes_t bytes{static_cast<size_t>(body.size()),
                                 const_cast<char*>(body.constData())};
        if (amqp_basic_publish(m_conn, 1, name, name, 0, 0, &properties, bytes) != AMQP_STATUS_OK)
            throw std::runtime_error("publisher: publish failed");
    }

private:
    amqp_connection_state_t m_conn;
};

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

/// The value below which the given share of the sorted samples lie (nearest rank).
double percentile(const std::vector<double>& sorted, double share) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

int runBench() {
    const int latencyCount = envCount("VITREL_BENCH_LATENCY_COUNT", 1000);
    const int rateCount = envCount("VITREL_BENCH_RATE_COUNT", 2000);
    const RabbitMQConfig account = brokerAccount();

    const auto environment = intakeEnvironment();
    auto rabbit = environment->get<ServiceRabbit>();
    run(rabbit->startListen(account));
    const std::string terminalId = environment->get<ServiceTerminals>()->terminalId();
    const std::string exchange = ServiceRabbit::exchangeName(terminalId);

    MessageMaker maker(terminalId, fiftyLineContext());
    const QByteArray sample = maker.next();
    std::printf("broker %s:%s, message %lld bytes, %d order lines\n", account.host().c_str(),
                account.port().c_str(), static_cast<long long>(sample.size()), kOrderLines);

    PosPublisher pos(account);
    const auto publish = [&](const QByteArray& body) { pos.publish(exchange, body); };

    EventWaiter events(*environment->bus);
    // Warm-up: connections, allocator and caches.
    for (int i = 0; i < 20; ++i) {
        publish(maker.next());
        if (!events.waitFor(events.count + 1, 10s))
            throw std::runtime_error("warm-up message " + std::to_string(i) + " lost");
    }

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(latencyCount));
    for (int i = 0; i < latencyCount; ++i) {
        QByteArray body = maker.next();
        const long target = events.count + 1;
        const auto start = Clock::now();
        publish(body);
        if (!events.waitFor(target, 10s))
            throw std::runtime_error("message " + std::to_string(i) + " lost");
        samples.push_back(micros(events.last - start));
    }
    std::sort(samples.begin(), samples.end());

    std::vector<QByteArray> bodies;
    bodies.reserve(static_cast<std::size_t>(rateCount));
    for (int i = 0; i < rateCount; ++i) bodies.push_back(maker.next());
    const long target = events.count + rateCount;
    const auto burstStart = Clock::now();
    for (const auto& body : bodies) publish(body);
    if (!events.waitFor(target, 120s)) throw std::runtime_error("burst messages lost");
    const double burstSeconds = micros(events.last - burstStart) / 1e6;

    const bool clean = environment->reporter->errors.empty() &&
                       environment->get<ServiceAppContext>()->context().has_value();
    std::printf("latency over %d messages: median %.0f us, p99 %.0f us, min %.0f us, max %.0f us\n",
                latencyCount, percentile(samples, 0.5), percentile(samples, 0.99), samples.front(),
                samples.back());
    std::printf("sustained: %d messages in %.3f s = %.0f messages/s\n", rateCount, burstSeconds,
                rateCount / burstSeconds);
    benchmark::DoNotOptimize(samples.data());

    run(rabbit->stopListen());
    return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return runBench();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "intakebench: %s\n", e.what());
        return 1;
    }
}
