#pragma once
// The orderly end of the process: on a stop request (SIGTERM from a service manager, Ctrl+C) and
// after the event loop ended by any other way (the window closed, --exit-after-first-frame).

#include <chrono>

#include <QCoro/QCoroTask>

namespace vitrel::app {

/// Ends what talks to the outside before the event loop stops: listening on the queue stops and
/// the broker connection is closed politely, so the broker drops the display's queue at once
/// instead of at a heartbeat time-out. Bounded whatever the broker does (a silent broker or a
/// connect in progress is cut after the AMQP client's close grace). Safe at any point of the
/// start-up, also before the services are registered.
QCoro::Task<> stopServices();

/// For the end of main(), after the event loop returned and while the application object still
/// exists: stopServices when it did not run yet (on a local event loop, for at most `limit`),
/// then the registry lets go of every service. So the AMQP client, the network managers and the
/// disk caches end while Qt is still there, never during the destruction of statics.
void releaseServices(std::chrono::milliseconds limit);

}  // namespace vitrel::app
