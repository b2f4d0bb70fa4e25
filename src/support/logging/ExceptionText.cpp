/*
 * Turns a caught error into text and gets the message of an unhandled one into the log. Both
 * logging functions build the same message and differ in how it leaves. The immediate one picks
 * its path by thread: the Qt application's own thread, or a process without an application object,
 * goes through log(), while another thread formats the line itself and writes it to stderr and the
 * log file.
 */
#include "support/logging/ExceptionText.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/logging/Log.h"
#include "support/logging/LogEvent.h"
#include "support/logging/LogText.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/SupportPrinter.h"

namespace vitrel::support::logging {

std::string describeException(const std::exception_ptr& error) {
    // Tested first because rethrowing a null exception_ptr is undefined behaviour.
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

namespace {
std::string unhandledMessage(std::string_view text, std::string_view where) {
    return "Unhandled error: " + std::string(text) + "\n" + std::string(where);
}
}  // namespace

void logUnhandledError(std::string_view text, std::string_view where) {
    log(Level::Error, unhandledMessage(text, where));
}

void writeUnhandledErrorNow(std::string_view text, std::string_view where) {
    const std::string message = unhandledMessage(text, where);
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        log(Level::Error, message);  // synchronous on the UI thread
        return;
    }
    try {
        const std::string line =
            SupportPrinter::line(LogEvent{Level::Error, LogText::clean(message), std::nullopt},
                                 std::chrono::system_clock::now());
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        const auto file = logFilePath();
        std::error_code ec;
        // Opening in append mode would create a missing file, so this test keeps the path from
        // starting one. With the error code, a failed lookup counts as missing instead of
        // throwing.
        if (!dataFolder().empty() && std::filesystem::exists(file, ec)) {
            std::ofstream out(file, std::ios::binary | std::ios::app);
            out << line << '\n';
        }
    } catch (...) {
        // The process is ending; nothing more can be done.
    }
}

}  // namespace vitrel::support::logging
