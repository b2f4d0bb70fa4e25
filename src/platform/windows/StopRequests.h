#pragma once
// Stop requests from outside the program on Windows: Ctrl+C or Ctrl+Break at a console, the
// console closed, the user logging off, the system shutting down.

#include <functional>

class QObject;

namespace vitrel::platform::windows {

/// Turns those console events into a call of `onStop` with the event's name ("CTRL_C_EVENT"),
/// made on the event loop of `context`'s thread (which must live as long as the process). A
/// second request while the first is handled is left to the system's default handling, which
/// ends the process at once. False when the handler could not be installed.
bool installStopRequests(QObject* context, std::function<void(const char* eventName)> onStop);

}  // namespace vitrel::platform::windows
