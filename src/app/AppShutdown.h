#pragma once
// The orderly end of the process on a stop request (SIGTERM from a service manager, Ctrl+C).

#include <QCoro/QCoroTask>

namespace vitrel::app {

/// Ends what talks to the outside before the event loop stops: listening on the queue stops and
/// the broker connection is closed politely, so the broker drops the display's queue at once
/// instead of at a heartbeat time-out. Bounded whatever the broker does (a silent broker or a
/// connect in progress is cut after the AMQP client's close grace). Safe at any point of the
/// start-up, also before the services are registered.
QCoro::Task<> stopServices();

}  // namespace vitrel::app
