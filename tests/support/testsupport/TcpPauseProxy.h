#pragma once
// A loopback TCP proxy that can stop passing bytes in both directions while keeping every
// socket open: to the client the connection looks alive but silent, as with a broker behind a
// network that stalls.

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

namespace vitrel::tests {

class TcpPauseProxy : public QObject {
public:
    TcpPauseProxy(QString targetHost, quint16 targetPort)
        : m_host(std::move(targetHost)), m_port(targetPort) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return static_cast<int>(m_pairs.size()); }
    /// The local ports of the proxy's own connections to the target, oldest first: how the
    /// target (the broker's log) knows them.
    QList<quint16> upstreamPorts() const {
        QList<quint16> ports;
        for (const auto& pair : m_pairs) ports.append(pair->upstreamPort);
        return ports;
    }

    void setPaused(bool paused) {
        m_paused = paused;
        if (!paused) {
            for (auto& pair : m_pairs) {
                relay(pair->client.get(), pair->upstream.get());
                relay(pair->upstream.get(), pair->client.get());
                passClose(pair->client.get(), pair->upstream.get());
                passClose(pair->upstream.get(), pair->client.get());
            }
        }
    }

    /// Closes every proxied connection from the proxy's side.
    void dropAll() {
        for (auto& pair : m_pairs) {
            pair->client->abort();
            pair->upstream->abort();
        }
    }

private:
    struct Pair {
        std::unique_ptr<QTcpSocket> client;
        std::unique_ptr<QTcpSocket> upstream;
        quint16 upstreamPort = 0;
    };

    void accept() {
        while (QTcpSocket* incoming = m_server.nextPendingConnection()) {
            auto pair = std::make_unique<Pair>();
            pair->client.reset(incoming);
            incoming->setParent(nullptr);
            pair->upstream = std::make_unique<QTcpSocket>();
            QTcpSocket* client = pair->client.get();
            QTcpSocket* upstream = pair->upstream.get();
            QObject::connect(client, &QTcpSocket::readyRead, this,
                             [=, this] { relay(client, upstream); });
            QObject::connect(upstream, &QTcpSocket::readyRead, this,
                             [=, this] { relay(upstream, client); });
            QObject::connect(upstream, &QTcpSocket::connected, this, [=, this, p = pair.get()] {
                p->upstreamPort = upstream->localPort();
                relay(client, upstream);
            });
            // A stalled network carries no FIN either: while paused, closing waits.
            QObject::connect(client, &QTcpSocket::disconnected, this,
                             [=, this] { passClose(client, upstream); });
            QObject::connect(upstream, &QTcpSocket::disconnected, this,
                             [=, this] { passClose(upstream, client); });
            upstream->connectToHost(m_host, m_port);
            m_pairs.push_back(std::move(pair));
        }
    }

    void passClose(QTcpSocket* from, QTcpSocket* to) {
        if (!m_paused && from->state() == QAbstractSocket::UnconnectedState)
            to->disconnectFromHost();
    }

    void relay(QTcpSocket* from, QTcpSocket* to) {
        if (m_paused || to->state() != QAbstractSocket::ConnectedState) return;
        const QByteArray bytes = from->readAll();
        if (!bytes.isEmpty()) to->write(bytes);
    }

    QString m_host;
    quint16 m_port;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    bool m_paused = false;
};

}  // namespace vitrel::tests
