#pragma once
// Caught errors in log lines: the text of an error (what() of a standard exception, a fixed
// text for anything else) and the one line shape of errors nobody handled.

#include <exception>
#include <string>
#include <string_view>

namespace vitrel::support::logging {

std::string describeException(const std::exception_ptr& error);

/// Logs "Unhandled error: <text>\n<where>" at error level.
void logUnhandledError(std::string_view text, std::string_view where);

/// The same line, written before the call returns from any thread (for the last words of a
/// process about to abort): through the logger on the UI thread; from another thread, whose
/// queued line the UI thread would never write, straight to standard error and appended to the
/// log file when file logging has created it.
void writeUnhandledErrorNow(std::string_view text, std::string_view where);

}  // namespace vitrel::support::logging
