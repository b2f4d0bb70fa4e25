/*
 * Carries termination signals from the handler, where hardly anything may be called, to a callback
 * on the Qt event loop. The handler writes the signal's number into a pipe; a socket notifier on
 * the other end reads it and calls back with the name. The pipe, the flag and the time limit are
 * globals because a handler takes no context, and they are set before the handlers are installed.
 */
#include "platform/posix/StopRequests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace vitrel::platform::posix {

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_requested = 0;
unsigned g_hardLimitSeconds = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls here.
extern "C" void onStopSignal(int number) {
    // The stop signals are blocked while this handler runs, so the raised one stays pending and
    // ends the process as the handler returns.
    if (g_requested) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    g_requested = 1;
    if (g_hardLimitSeconds > 0) ::alarm(g_hardLimitSeconds);
    // The handler may interrupt code that is about to read errno.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

const char* signalName(int number) {
    switch (number) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace

bool installStopRequests(QObject* context, std::function<void(const char*)> onStop,
                         std::chrono::seconds hardLimit) {
    if (g_pipe[0] >= 0) return false;  // once per process
    // Non-blocking at both ends: the write cannot hang the handler, and the notifier's read loop
    // ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_hardLimitSeconds = static_cast<unsigned>(hardLimit.count() > 0 ? hardLimit.count() : 0);

    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onStop = std::move(onStop)] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) onStop(signalName(byte));
    });

    // The last resort relies on SIGALRM's default action, which a parent may have left set to
    // "ignore" (inherited across exec).
    struct sigaction alarmDefault {};
    alarmDefault.sa_handler = SIG_DFL;
    sigemptyset(&alarmDefault.sa_mask);
    ::sigaction(SIGALRM, &alarmDefault, nullptr);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A request that arrives while another is being handled waits for it.
    for (const int number : kSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    // sigaction() stands before `ok`, so a failure for one signal does not skip the others.
    for (const int number : kSignals) ok = ::sigaction(number, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace vitrel::platform::posix
