#pragma once
// Stop requests from outside the program on POSIX systems: SIGTERM from a service manager,
// SIGINT from Ctrl+C at a terminal, SIGHUP when the terminal or session goes away.

#include <chrono>
#include <functional>

class QObject;

namespace vitrel::platform::posix {

/// Turns SIGTERM, SIGINT and SIGHUP into a call of `onStop` with the signal's name ("SIGTERM"),
/// made on the event loop of `context`'s thread; the signal handler itself only writes one byte
/// to a pipe. The first request also arms a last resort: should the process still run
/// `hardLimit` later, it is ended by SIGALRM (whose default action is restored here, whatever
/// the parent left); give it a margin over the orderly stop. A second request while the first is
/// being handled ends the process at once by the signal's default action. False when the pipe or a
/// handler could not be set up (the signals then keep their default action).
bool installStopRequests(QObject* context, std::function<void(const char* signalName)> onStop,
                         std::chrono::seconds hardLimit);

}  // namespace vitrel::platform::posix
