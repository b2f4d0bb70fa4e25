#pragma once
// The POS side on the broker. A display declares its own exchange after it connected; the
// publisher probes for it with a passive declare once a second, reports the display ready, and
// from then on publishes on it. Every publish checks the exchange again first: a display that
// went away (its exchange is deleted with its queue) is probed until it is back.
// All broker work runs one operation at a time, in the order it was asked for.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <map>

#include <QCoro/QCoroTask>

#include "support/amqp/AmqpSettings.h"

namespace vitrel::support::amqp {
class AmqpClient;
struct AmqpError;
}  // namespace vitrel::support::amqp

namespace vitrel::tools::possim {

class PosPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kProbeIntervalMs = 1000;

    explicit PosPublisher(support::amqp::AmqpSettings settings, QObject* parent = nullptr);
    ~PosPublisher() override;

    /// Starts probing for the display's exchange (again, when it was known).
    void addDisplay(const QString& terminalId);
    bool isReady(const QString& terminalId) const;
    QStringList readyDisplays() const;
    /// Queues one message for the display's exchange; dropped (and logged) when the exchange is
    /// gone by the time it is sent.
    void publish(const QString& terminalId, QByteArray body);
    /// Messages written to the broker so far.
    int publishedCount() const { return m_published; }

Q_SIGNALS:
    /// The display's exchange exists; messages can reach it.
    void displayReady(const QString& terminalId);
    void messagePublished(const QString& terminalId);

private:
    struct Job {
        enum class Kind { Probe, Publish } kind;
        QString terminalId;
        QByteArray body;
    };

    void enqueue(Job job);
    void probeWaiting();
    QCoro::Task<> drain();
    /// One job; false when the broker could not be reached.
    QCoro::Task<bool> run(Job job);
    /// Throws AmqpException.
    QCoro::Task<bool> runOnce(Job job);
    QCoro::Task<bool> exchangeExists(QString terminalId);
    void onClientError(const vitrel::support::amqp::AmqpError& error);
    void reportFailure(const QString& text);

    support::amqp::AmqpSettings m_settings;
    QPointer<support::amqp::AmqpClient> m_client;
    int m_channel = -1;
    int m_channelsOpened = 0;
    bool m_draining = false;
    bool m_stopping = false;
    std::deque<Job> m_jobs;
    /// Display terminal id → its exchange was found.
    std::map<QString, bool> m_displays;
    QTimer m_probeTimer;
    QString m_lastFailure;
    int m_published = 0;
};

}  // namespace vitrel::tools::possim
