#pragma once
// Lets the thread that owns an AmqpClient wake its worker out of a blocking library call: the
// worker registers the socket it talks on, and a cut shuts that socket down in both directions,
// so whatever the library waits for (a login, a reply, a close-ok) ends at once. Private to this
// folder.

#include <mutex>

namespace vitrel::support::amqp {

class AmqpInterrupt {
public:
    /// Worker: the connection's socket. False, and nothing kept, when a cut was asked for since
    /// the last rearm(): the attempt must give up.
    bool watch(int socket);
    /// Worker: the socket is about to be closed; a later cut must not touch the number again.
    void unwatch();
    /// True after cut() until rearm().
    bool isCut() const;

    /// Owner: shut the watched socket down, and refuse every socket watched until rearm().
    void cut();
    /// Owner: a new connect was asked for; sockets may be watched again.
    void rearm();

private:
    mutable std::mutex m_mutex;
    int m_socket = -1;
    bool m_cut = false;
};

}  // namespace vitrel::support::amqp
