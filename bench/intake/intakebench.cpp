// End-to-end intake latency: a 50-line app context published on the display's exchange, through
// ServiceRabbit and ServiceAppContext, to EventAppContextChanged in this process.
//
//   latency: publish one message, wait for its event, repeat (median and 99th percentile)
//   rate:    publish many back to back, time from the first publish to the last event
//
// The broker is read from VITREL_BENCH_AMQP_HOST (127.0.0.1), VITREL_BENCH_AMQP_PORT (31900),
// VITREL_BENCH_AMQP_USER / _PASSWORD (vitrel-test) and VITREL_BENCH_AMQP_VHOST (vitrel), as
// BrokerDriver.h describes.
// VITREL_BENCH_LATENCY_COUNT (1000) and VITREL_BENCH_RATE_COUNT (2000) set the message counts.
// No logger is registered unless VITREL_BENCH_LOG is set (then on stderr, for diagnosis), so the
// intake's log lines cost nothing in the figures. The POS side publishes through a plain blocking
// librabbitmq connection, so only the display's receiving path is under test.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BrokerDriver.h"
#include "app/models/AppContext.h"
#include "app/models/EventAppContextChanged.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/Json.h"
#include "support/logging/LogEvent.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/Logger.h"
#include "support/registry/ServiceRegistry.h"

using namespace vitrel;
using namespace std::chrono_literals;
using app::models::AppContext;
using app::models::EventAppContextChanged;
using app::services::ServiceAppContext;
using support::format::Json;
using support::registry::ServiceRegistry;

namespace {

using intaketest::kPosTerminal;
constexpr int kOrderLines = 50;
using Clock = std::chrono::steady_clock;

int envCount(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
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

/// No logger unless VITREL_BENCH_LOG is set.
void registerLogger() {
    if (!qEnvironmentVariableIsEmpty("VITREL_BENCH_LOG"))
        ServiceRegistry::instance().registerSingleton<support::logging::Logger>(
            std::make_shared<support::logging::Logger>(
                std::make_shared<support::logging::LogFilterAll>(),
                std::make_shared<StderrPrinter>(), std::make_shared<NullOutput>()));
}

/// The sample context with its order scaled to 50 lines, every one with product modifiers, some
/// with line modifiers and a second product; sent by the paired POS terminal.
Json fiftyLineContext() {
    std::ifstream in(VITREL_BENCH_CONTEXT);
    if (!in) throw std::runtime_error("cannot read " VITREL_BENCH_CONTEXT);
    Json context = Json::parse(in);
    context["terminalId"] = kPosTerminal;
    context["order"]["orderItems"] = bench::orderItems(kOrderLines, true);
    const AppContext decoded = AppContext::fromJson(context);  // throws when it is not one
    if (!decoded.order() || decoded.order()->orderItems().size() != kOrderLines)
        throw std::runtime_error("the scaled context lost order lines");
    return context;
}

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

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

int runBench() {
    const int latencyCount = envCount("VITREL_BENCH_LATENCY_COUNT", 1000);
    const int rateCount = envCount("VITREL_BENCH_RATE_COUNT", 2000);
    bench::BrokerDriver broker(registerLogger);
    auto& environment = broker.intake();
    broker.start();

    const Json context = fiftyLineContext();
    const auto next = [&] { return broker.message(context); };
    const QByteArray sample = next();
    std::printf("broker %s:%s, message %lld bytes, %d order lines\n",
                broker.account().host().c_str(), broker.account().port().c_str(),
                static_cast<long long>(sample.size()), kOrderLines);

    EventWaiter events(*environment.bus);
    // Warm-up: connections, allocator and caches.
    for (int i = 0; i < 20; ++i) {
        broker.publish(next());
        if (!events.waitFor(events.count + 1, 10s))
            throw std::runtime_error("warm-up message " + std::to_string(i) + " lost");
    }

    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(latencyCount));
    for (int i = 0; i < latencyCount; ++i) {
        QByteArray body = next();
        const long target = events.count + 1;
        const auto start = Clock::now();
        broker.publish(body);
        if (!events.waitFor(target, 10s))
            throw std::runtime_error("message " + std::to_string(i) + " lost");
        samples.push_back(micros(events.last - start));
    }
    std::sort(samples.begin(), samples.end());

    std::vector<QByteArray> bodies;
    bodies.reserve(static_cast<std::size_t>(rateCount));
    for (int i = 0; i < rateCount; ++i) bodies.push_back(next());
    const long target = events.count + rateCount;
    const auto burstStart = Clock::now();
    for (const auto& body : bodies) broker.publish(body);
    if (!events.waitFor(target, 120s)) throw std::runtime_error("burst messages lost");
    const double burstSeconds = micros(events.last - burstStart) / 1e6;

    const bool clean = environment.reporter->errors.empty() &&
                       environment.get<ServiceAppContext>()->context().has_value();
    std::printf("latency over %d messages: median %.0f us, p99 %.0f us, min %.0f us, max %.0f us\n",
                latencyCount, bench::percentile(samples, 0.5), bench::percentile(samples, 0.99),
                samples.front(), samples.back());
    std::printf("sustained: %d messages in %.3f s = %.0f messages/s\n", rateCount, burstSeconds,
                rateCount / burstSeconds);
    benchmark::DoNotOptimize(samples.data());

    broker.stop();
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
