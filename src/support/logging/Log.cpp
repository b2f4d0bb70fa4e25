/*
 * Copies the text of each log call into a closure and hands it to one helper, which runs it at
 * once on the UI thread or posts it there from another thread. The closure receives the logger
 * registered when it runs, not when the call was made. The stamped and tagged variants also build
 * their line inside the closure, so the shared list behind LoggerTools is read where the closure
 * runs.
 */
#include "support/logging/Log.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "support/logging/CallerName.h"
#include "support/logging/Logger.h"
#include "support/logging/LoggerTools.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::logging {

namespace {

using registry::ServiceRegistry;

// Runs the call on the UI thread: the registry and the outputs belong to it.
template <class Work>
void onUiThread(Work work) {
    // Without an application object there is no UI thread to go to, so the work runs directly on
    // the calling thread.
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The posted copy enters this function again, now on the application's thread, and takes
        // the direct path below. The caller goes on before its line is logged.
        QMetaObject::invokeMethod(
            app, [work = std::move(work)]() mutable { onUiThread(std::move(work)); },
            Qt::QueuedConnection);
        return;
    }
    try {
        auto& reg = ServiceRegistry::instance();
        if (!reg.isRegistered<Logger>()) return;
        auto logger = reg.get<Logger>();
        if (logger) work(*logger);
    } catch (...) {
        // A log call never breaks its caller.
    }
}

void stamped(Level level, std::string_view message, std::optional<std::string> error,
             const std::source_location& where) {
    // The string views and the source location may be gone when a queued closure runs, so the text
    // is copied; the function name points to a string that lives as long as the program.
    onUiThread([level, message = std::string(message), error = std::move(error),
                function = where.function_name()](Logger& logger) mutable {
        // Only the message is matched against the collapse list, so a hidden one still shows which
        // method logged it.
        logger.log(
            level,
            "[" + callerName(function) + "] " + LoggerTools::modifyLogMessage(std::move(message)),
            std::move(error));
    });
}

void tagged(Level level, std::string_view tag, std::string_view message) {
    // Tag and message are joined before the collapse check, so an entry that matches the tag alone
    // hides the line.
    onUiThread(
        [level, text = std::string(tag) + " " + std::string(message)](Logger& logger) mutable {
            logger.log(level, LoggerTools::modifyLogMessage(std::move(text)));
        });
}

}  // namespace

void log(Level level, std::string_view message, std::optional<std::string> error) {
    onUiThread([level, message = std::string(message), error = std::move(error)](
                   Logger& logger) mutable { logger.log(level, message, std::move(error)); });
}

void TaggedLogger::info(std::string_view tag, std::string_view message) {
    tagged(Level::Info, tag, message);
}

void TaggedLogger::error(std::string_view tag, std::string_view message) {
    tagged(Level::Error, tag, message);
}

void logT(std::string_view m, std::source_location where) {
    stamped(Level::Trace, m, {}, where);
}
void logD(std::string_view m, std::source_location where) {
    stamped(Level::Debug, m, {}, where);
}
void logI(std::string_view m, std::source_location where) {
    stamped(Level::Info, m, {}, where);
}
void logE(std::string_view m, std::optional<std::string> e, std::source_location where) {
    stamped(Level::Error, m, std::move(e), where);
}

}  // namespace vitrel::support::logging
