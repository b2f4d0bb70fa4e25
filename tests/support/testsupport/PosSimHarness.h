/*
 * Starts a simulator inside the test and sends it requests that look synchronous to the caller.
 * Each send() runs a local event loop until the reply finishes or ten seconds pass, so other
 * queued events and timers may run during the call. Requests go to the port the simulator reports,
 * not to one from the settings.
 */
#pragma once
// Runs a PosSim in the test process on a free port and talks plain HTTP to it.

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "pos-sim/PosSim.h"
#include "support/amqp/AmqpSettings.h"
#include "support/format/Json.h"

namespace vitrel::tests {

// Status 0 with an empty body means that no HTTP answer came.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;

    support::format::Json json() const {
        // With exceptions off, text that is not JSON gives a discarded value, so check is_object()
        // or the like before reading fields.
        return support::format::Json::parse(body.begin(), body.end(), nullptr, false);
    }
};

/// Simulator settings that publish on that broker with its account.
inline tools::possim::SimSettings simOnBroker(const support::amqp::AmqpSettings& broker) {
    tools::possim::SimSettings settings;
    settings.amqpHost = QString::fromStdString(broker.host);
    settings.amqpPort = QString::number(broker.port);
    settings.amqpUser = QString::fromStdString(broker.user);
    settings.amqpPassword = QString::fromStdString(broker.password);
    settings.amqpVhost = QString::fromStdString(broker.vhost);
    return settings;
}

class PosSimHarness {
public:
    /// Starts the simulator with the settings; images go to a temporary folder shared by the
    /// test's simulators (drawn once) unless set.
    explicit PosSimHarness(tools::possim::SimSettings settings) {
        // Static, so the images folder outlives each harness and is removed at the end of the
        // process.
        static QTemporaryDir shared;
        // Overrides any port in the settings, so several simulators can run side by side.
        settings.port = 0;
        if (settings.imagesDir.isEmpty())
            settings.imagesDir = shared.filePath(QStringLiteral("images"));
        sim = std::make_unique<tools::possim::PosSim>(settings);
        // Only stored, not thrown: the test has to look at it before it sends requests.
        error = sim->start();
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(sim->port()).arg(path);
    }

    HttpAnswer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request{QUrl(url(path))};
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        // Checked after the caller's headers are set, so the form type from token() stays and only
        // a body without a type is marked as JSON.
        if (!body.isEmpty() && request.header(QNetworkRequest::ContentTypeHeader).isNull()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        }
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // A reply that finished before the spy was attached would emit no further signal, and the
        // wait would run its full 10 s.
        if (!reply->isFinished() && !finished.wait(10000)) return {};
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        return answer;
    }

    /// A token of the service account (empty when refused).
    QByteArray token(const QString& password) {
        // The password is percent-encoded because a raw "&" would end the field: "a&b" is sent as
        // "a%26b".
        const HttpAnswer answer =
            send("POST", QStringLiteral("/realms/master/protocol/openid-connect/token"),
                 "grant_type=password&client_id=services-cli&username=vitrel-app&password=" +
                     QUrl::toPercentEncoding(password),
                 {{"Content-Type", "application/x-www-form-urlencoded"}});
        const auto json = answer.json();
        // The object check comes before value(), which throws on any other kind of JSON.
        if (answer.status != 200 || !json.is_object()) return {};
        return QByteArray::fromStdString(json.value("access_token", std::string()));
    }

    static QList<QPair<QByteArray, QByteArray>> bearer(const QByteArray& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    std::unique_ptr<tools::possim::PosSim> sim;
    std::optional<QString> error;

private:
    QNetworkAccessManager m_network;
};

}  // namespace vitrel::tests
