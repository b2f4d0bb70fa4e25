#pragma once
// A fake HTTP service on 127.0.0.1: a QHttpServer on a free port. Add the routes (and TLS, with
// server().sslSetup) first, then listen().

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QPair>
#include <string>
#include <string_view>
#include <utility>

namespace vitrel::testsupport {

class LocalHttpServer {
public:
    QHttpServer& server() { return m_server; }

    /// QHttpServer::route with the same arguments.
    template <typename... Args>
    bool route(Args&&... args) {
        return m_server.route(std::forward<Args>(args)...);
    }

    /// Listens on 127.0.0.1 on a port the system picks; false when that fails.
    bool listen();
    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path = {}) const;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

/// The value of a request header, its name in any case; empty when absent.
QByteArray headerValue(const QHttpServerRequest& request, const QByteArray& name);
/// The same in headers kept from a request.
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name);

/// A JSON answer with the status.
QHttpServerResponse jsonAnswer(const QByteArray& body, int status = 200);

}  // namespace vitrel::testsupport
