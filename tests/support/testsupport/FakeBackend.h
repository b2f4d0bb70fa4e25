#pragma once
// One local HTTP server playing the backend services a test talks to (token endpoint, payloads,
// terminals, pictures, error answers). It records every request as it arrived (raw path
// included) and answers through a handler the test sets.

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/LocalHttpServer.h"

namespace vitrel::testsupport {

struct SeenRequest {
    QByteArray method;
    QByteArray path;   ///< as sent, percent-encoding kept
    QByteArray query;  ///< as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    bool hasHeader(const QByteArray& name) const {
        for (const auto& [k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};

/// How the fake answers one request.
struct Answer {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    bool drop = false;  ///< close the connection without an answer
    QByteArray contentType = "application/json";

    static Answer json(const std::string& text, int status = 200) {
        return {status, QByteArray::fromStdString(text)};
    }
    static Answer dropped() { return {0, {}, 0, true}; }
    /// A body of another type (a picture, an HTML error page).
    static Answer bytes(QByteArray type, QByteArray body, int status = 200) {
        return {status, std::move(body), 0, false, std::move(type)};
    }
};

class FakeBackend {
public:
    using Handler = std::function<Answer(const SeenRequest&)>;

    FakeBackend() {
        m_server.server().setMissingHandler(
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                SeenRequest seen;
                seen.method = methodName(request.method());
                seen.path = request.url().path(QUrl::FullyEncoded).toUtf8();
                seen.query = request.url().query(QUrl::FullyEncoded).toUtf8();
                seen.headers = request.headers();
                seen.body = request.body();
                requests.push_back(seen);
                const Answer answer = handler ? handler(seen) : Answer{404, "{}"};
                respond(answer, std::make_shared<QHttpServerResponder>(std::move(responder)));
            });
        m_listening = m_server.listen();
    }

    /// False when no port could be taken.
    bool listening() const { return m_listening; }
    std::string baseUrl() const { return m_server.url(); }

    /// Requests whose path starts with the prefix.
    std::vector<SeenRequest> to(const QByteArray& prefix) const {
        std::vector<SeenRequest> out;
        for (const auto& r : requests)
            if (r.path.startsWith(prefix)) out.push_back(r);
        return out;
    }

    Handler handler;
    std::vector<SeenRequest> requests;

private:
    static QByteArray methodName(QHttpServerRequest::Method m) {
        switch (m) {
            case QHttpServerRequest::Method::Get:
                return "GET";
            case QHttpServerRequest::Method::Put:
                return "PUT";
            case QHttpServerRequest::Method::Post:
                return "POST";
            case QHttpServerRequest::Method::Delete:
                return "DELETE";
            default:
                return "OTHER";
        }
    }

    void respond(const Answer& answer, std::shared_ptr<QHttpServerResponder> responder) {
        // The client may have gone while the answer was delayed; its socket is then deleted.
        QPointer<QTcpSocket> socket = responder->socket();
        auto send = [answer, responder, socket] {
            if (!socket) return;
            if (answer.drop) {
                socket->abort();
                return;
            }
            responder->write(answer.body, answer.contentType,
                             QHttpServerResponder::StatusCode(answer.status));
        };
        if (answer.delayMs > 0) {
            QTimer::singleShot(answer.delayMs, &m_server.server(), send);
        } else {
            send();
        }
    }

    LocalHttpServer m_server;
    bool m_listening = false;
};

}  // namespace vitrel::testsupport
