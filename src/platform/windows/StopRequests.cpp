#include "platform/windows/StopRequests.h"

#include <windows.h>

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <utility>

namespace vitrel::platform::windows {

namespace {

QObject* g_context = nullptr;
std::function<void(const char*)> g_onStop;
std::atomic<bool> g_requested{false};

const char* eventName(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
            return "CTRL_C_EVENT";
        case CTRL_BREAK_EVENT:
            return "CTRL_BREAK_EVENT";
        case CTRL_CLOSE_EVENT:
            return "CTRL_CLOSE_EVENT";
        case CTRL_LOGOFF_EVENT:
            return "CTRL_LOGOFF_EVENT";
        case CTRL_SHUTDOWN_EVENT:
            return "CTRL_SHUTDOWN_EVENT";
        default:
            return "a console event";
    }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD type) {
    if (g_requested.exchange(true)) return FALSE;
    const char* name = eventName(type);
    QMetaObject::invokeMethod(
        g_context, [name] { g_onStop(name); }, Qt::QueuedConnection);
    // After these the system ends the process as soon as this returns: leave the quit its time.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        Sleep(2000);
    return TRUE;
}

}  // namespace

bool installStopRequests(QObject* context, std::function<void(const char*)> onStop) {
    g_context = context;
    g_onStop = std::move(onStop);
    return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

}  // namespace vitrel::platform::windows
