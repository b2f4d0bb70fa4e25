#include "support/amqp/AmqpInterrupt.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace vitrel::support::amqp {

namespace {

void shutDown(int socket) {
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
#else
    ::shutdown(socket, SHUT_RDWR);
#endif
}

}  // namespace

bool AmqpInterrupt::watch(int socket) {
    const std::lock_guard lock(m_mutex);
    if (m_cut) return false;
    m_socket = socket;
    return true;
}

void AmqpInterrupt::unwatch() {
    const std::lock_guard lock(m_mutex);
    m_socket = -1;
}

bool AmqpInterrupt::isCut() const {
    const std::lock_guard lock(m_mutex);
    return m_cut;
}

void AmqpInterrupt::cut() {
    // Under the lock: the worker cannot close the socket, and the system reuse its number,
    // between the check and the shutdown.
    const std::lock_guard lock(m_mutex);
    m_cut = true;
    if (m_socket >= 0) shutDown(m_socket);
}

void AmqpInterrupt::rearm() {
    const std::lock_guard lock(m_mutex);
    m_cut = false;
}

}  // namespace vitrel::support::amqp
