#include "startup/AppShutdown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>
#include <utility>

#include "app/services/intake/ServiceRabbit.h"
#include "support/amqp/AmqpClient.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app {

namespace {

bool g_stopped = false;

constexpr std::chrono::milliseconds kRetiredThreadWait{300};

struct LocalStop {
    bool done = false;
    QEventLoop* loop = nullptr;
};

QCoro::Task<> stopOnLoop(std::shared_ptr<LocalStop> state) {
    co_await stopServices();
    state->done = true;
    if (state->loop) state->loop->quit();
}

}  // namespace

QCoro::Task<> stopServices() {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (!registry.isRegistered<services::ServiceRabbit>()) {
        g_stopped = true;
        co_return;
    }
    const auto rabbit = registry.get<services::ServiceRabbit>();
    co_await rabbit->shutdown();
    g_stopped = true;
}

void releaseServices(std::chrono::milliseconds limit) {
    if (!g_stopped && QCoreApplication::instance()) {
        auto state = std::make_shared<LocalStop>();
        QEventLoop loop;
        state->loop = &loop;
        stopOnLoop(state);
        if (!state->done) {
            QTimer::singleShot(limit, &loop, &QEventLoop::quit);
            loop.exec();
        }
        state->loop = nullptr;  // a stop that outlives the limit quits nothing any more
    }
    // The entries leave the registry before any instance goes: a destructor that looks
    // something up (a log line) finds an empty registry, not a map in the middle of a clear.
    auto& registry = support::registry::ServiceRegistry::instance();
    {
        support::registry::ServiceRegistry leaving = std::move(registry);
        registry.reset();
    }
    // A broker client retired during a connect left its thread to end by itself; one that ends
    // within a moment is let finish before the process tears Qt down under it.
    if (QCoreApplication::instance() && support::amqp::AmqpClient::retiredThreadsRunning() > 0) {
        QElapsedTimer waited;
        waited.start();
        while (support::amqp::AmqpClient::retiredThreadsRunning() > 0 &&
               waited.elapsed() < kRetiredThreadWait.count()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
}

}  // namespace vitrel::app
