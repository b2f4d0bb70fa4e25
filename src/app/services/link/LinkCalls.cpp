/*
 * Tracks the current run of failed link calls as one shared start time, which note sets or clears
 * and failingSince reads.
 */
#include "app/services/link/LinkCalls.h"

namespace vitrel::app::services::linkcalls {

namespace {

std::optional<std::chrono::system_clock::time_point> g_failingSince;

}  // namespace

void note(std::string_view operation, bool succeeded) {
    if (operation != "auth.getToken" && operation != "terminals.connect" &&
        operation != "terminals.subscribe")
        return;
    if (succeeded) {
        g_failingSince.reset();
    } else if (!g_failingSince) {
        // Failures at 10:00 and 10:05 leave 10:00, since only the first of a run gets here.
        g_failingSince = std::chrono::system_clock::now();
    }
}

std::optional<std::chrono::system_clock::time_point> failingSince() {
    return g_failingSince;
}

void reset() {
    g_failingSince.reset();
}

}  // namespace vitrel::app::services::linkcalls
