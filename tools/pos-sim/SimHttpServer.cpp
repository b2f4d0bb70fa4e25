/*
 * Bridges Qt's HTTP server and the routing function: each request is copied into a SimRequest,
 * passed to the handler, and the SimResponse is written back on the same socket.
 */
#include "pos-sim/SimHttpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHttp, "vitrel.possim.http")

namespace vitrel::tools::possim {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        // Other methods still reach the handler, under this name.
        default:
            return "UNKNOWN";
    }
}

}  // namespace

SimHttpServer::SimHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)) {}

bool SimHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Kept encoded because fromPath splits before it decodes: "12%2F3" has to arrive as one
    // segment, and a decoded path would break it in two.
    const QString path = request.url().path(QUrl::FullyEncoded);
    SimRequest simRequest = SimRequest::fromPath(methodName(request.method()), path);
    simRequest.query = request.query();
    simRequest.headers = request.headers();
    simRequest.body = request.body();

    SimResponse response;
    // A handler that throws still gets its client an answer. The exception text goes to the log,
    // while the client sees a fixed message.
    try {
        response = m_handler(simRequest);
    } catch (const std::exception& e) {
        qCWarning(lcHttp) << "request failed:" << e.what();
        response = SimResponse::error(500, "Internal error", "internal_error");
    }
    // The query is left out of the log: it may carry values nobody should read in a log file.
    qCDebug(lcHttp).noquote() << simRequest.method << path << "->" << response.status;
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(response.body, response.contentType,
                    static_cast<QHttpServerResponder::StatusCode>(response.status));
    // True tells Qt that the request is dealt with; false would send it on to missingHandler.
    return true;
}

// Gives Qt's own "no handler" case the same JSON body as a 404 from the routes.
void SimHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    const SimResponse response = SimResponse::notFound();
    makeResponder(request, socket)
        .write(response.body, response.contentType, QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace vitrel::tools::possim
