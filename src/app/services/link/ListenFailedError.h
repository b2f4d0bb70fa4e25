#pragma once
// The registration with the terminals service succeeded (its reply is stored) but listening on
// the broker's queue did not start. Its text is the cause's; the cause is kept for callers that
// tell a broker that cannot be reached from other failures.

#include <exception>
#include <stdexcept>
#include <string>

namespace vitrel::app::services {

class ListenFailedError : public std::runtime_error {
public:
    ListenFailedError(std::exception_ptr cause, const std::string& text)
        : std::runtime_error(text), m_cause(std::move(cause)) {}

    const std::exception_ptr& cause() const { return m_cause; }

private:
    std::exception_ptr m_cause;
};

}  // namespace vitrel::app::services
