#pragma once
// Outcomes of the terminal link's own backend calls (token, connect, subscription), kept for the
// link health shown to staff. Other calls (the pairing code lookup, whose "not found" is the
// user's typo) do not count. Main thread only.

#include <chrono>
#include <optional>
#include <string_view>

namespace vitrel::app::services::linkcalls {

/// Records the outcome of the call named `operation` ("auth.getToken", "terminals.connect",
/// "terminals.subscribe"; other names are ignored). A cancelled call is not recorded.
void note(std::string_view operation, bool succeeded);

/// Since when these calls have failed in a row; absent after a success or before any call.
std::optional<std::chrono::system_clock::time_point> failingSince();

/// Forgets the outcomes (tests).
void reset();

}  // namespace vitrel::app::services::linkcalls
