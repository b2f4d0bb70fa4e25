/*
 * Keeps the first outcome of a start and hands it to the waiting coroutine; success and failure
 * settle through one path, so a later outcome cannot overwrite it.
 */
#include "app/services/intake/ListenGate.h"

#include <QTimer>
#include <utility>

namespace vitrel::app::services {

void ListenGate::open() {
    settle(nullptr);
}

void ListenGate::fail(std::exception_ptr error) {
    settle(std::move(error));
}

void ListenGate::settle(std::exception_ptr error) {
    if (m_settled) return;
    m_settled = true;
    m_error = std::move(error);
    if (!m_waiter) return;
    // The captured shared pointer keeps the gate alive until the event loop resumes the waiter.
    QTimer::singleShot(0, [gate = shared_from_this()] {
        const auto waiter = std::exchange(gate->m_waiter, {});
        if (waiter) waiter.resume();
    });
}

void ListenGate::Awaiter::await_resume() const {
    if (m_gate->m_error) std::rethrow_exception(m_gate->m_error);
}

}  // namespace vitrel::app::services
