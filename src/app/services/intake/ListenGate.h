#pragma once
// The outcome of one start of listening, settled once by whichever comes first: the first
// successful set-up, or the first failure. The waiting coroutine is resumed from the event loop,
// never inside the handler that settles the gate.

#include <coroutine>
#include <exception>
#include <memory>

namespace vitrel::app::services {

class ListenGate : public std::enable_shared_from_this<ListenGate> {
public:
    /// Success; nothing when already settled.
    void open();
    /// Failure with error; nothing when already settled.
    void fail(std::exception_ptr error);
    bool isSettled() const { return m_settled; }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<ListenGate> gate) : m_gate(std::move(gate)) {}
        bool await_ready() const noexcept { return m_gate->m_settled; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { m_gate->m_waiter = waiter; }
        /// Throws the failure.
        void await_resume() const;

    private:
        std::shared_ptr<ListenGate> m_gate;
    };

    /// Completes when settled; one waiter at a time.
    Awaiter wait() { return Awaiter(shared_from_this()); }

private:
    void settle(std::exception_ptr error);

    bool m_settled = false;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

}  // namespace vitrel::app::services
