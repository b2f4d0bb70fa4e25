/*
 * Drives a coroutine from ordinary code by wrapping it in one that notes its end and stops a local
 * event loop.
 */
#include "testsupport/RunTask.h"

#include <QEventLoop>
#include <QTimer>

namespace vitrel::testsupport {

void detail::runOnLocalLoop(QCoro::Task<> task, std::chrono::milliseconds limit) {
    struct State {
        std::exception_ptr error;
        bool done = false;
        QEventLoop loop;
    };
    // Shared with the wrapper, which may still write here after a time-out has ended this call.
    auto state = std::make_shared<State>();
    auto wrapper = [](QCoro::Task<> inner, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    auto running = wrapper(std::move(task), state);
    // A task that has already ended called quit() before exec(), which would not stop the loop.
    if (!state->done) {
        QTimer::singleShot(limit, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    if (!state->done) throw TaskTimeout();
    if (state->error) std::rethrow_exception(state->error);
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace vitrel::testsupport
