/*
 * Binds the fake service to a loopback port and supplies the helpers its routes use to read
 * headers and answer.
 */
#include "testsupport/LocalHttpServer.h"

#include <QHostAddress>

namespace vitrel::testsupport {

bool LocalHttpServer::listen() {
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

std::string LocalHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

QByteArray headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    return headerValue(request.headers(), name);
}

QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>>& headers,
                       const QByteArray& name) {
    // The first match wins when a header is repeated.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QHttpServerResponse jsonAnswer(const QByteArray& body, int status) {
    return QHttpServerResponse("application/json", body,
                               static_cast<QHttpServerResponder::StatusCode>(status));
}

}  // namespace vitrel::testsupport
