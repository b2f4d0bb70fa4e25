#include "ui/shell/DetachedTask.h"

#include "support/logging/Log.h"

namespace vitrel::ui::shell {

namespace {

QCoro::Task<> runLogged(QCoro::Task<> task, std::string what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        support::logging::log(support::logging::Level::Error,
                              "Unhandled error: " + std::string(e.what()) + "\n" + what);
    } catch (...) {
        support::logging::log(support::logging::Level::Error, "Unhandled error: unknown\n" + what);
    }
}

}  // namespace

void startDetached(QCoro::Task<> task, std::string what) {
    runLogged(std::move(task), std::move(what));
}

}  // namespace vitrel::ui::shell
