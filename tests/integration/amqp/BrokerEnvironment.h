#pragma once
// The private test broker as ctest describes it in the environment (see
// tests/integration/broker/Broker.cmake), and a way to run scripts/broker.sh without blocking
// the event loop.

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include "support/amqp/AmqpSettings.h"

namespace vitrel::tests {

inline QString brokerEnv(const char* name) { return qEnvironmentVariable(name); }

inline bool hasBroker() { return !brokerEnv("VITREL_TEST_AMQP_PORT").isEmpty(); }

/// Settings of the shared test broker with short attempts, so a failing test ends quickly.
inline support::amqp::AmqpSettings brokerSettings() {
    support::amqp::AmqpSettings settings;
    settings.host = brokerEnv("VITREL_TEST_AMQP_HOST").toStdString();
    settings.port = support::amqp::AmqpSettings::parsePort(brokerEnv("VITREL_TEST_AMQP_PORT").toStdString());
    settings.user = brokerEnv("VITREL_TEST_AMQP_USER").toStdString();
    settings.password = brokerEnv("VITREL_TEST_AMQP_PASSWORD").toStdString();
    settings.vhost = brokerEnv("VITREL_TEST_AMQP_VHOST").toStdString();
    settings.connectionName = "vitrel-test";
    settings.attemptInterval = std::chrono::milliseconds(200);
    return settings;
}

/// Runs scripts/broker.sh with the arguments while the event loop keeps turning; returns its
/// standard output, or a null string when it failed or took longer than the limit.
inline QString runBrokerScript(const QStringList& arguments, const QProcessEnvironment& environment,
                               int timeoutMs = 150000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(brokerEnv("VITREL_TEST_BROKER_SCRIPT"), arguments);
    QSignalSpy finished(&process, &QProcess::finished);
    if (!finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.isNull() ? QString("") : out;
}

/// rabbitmqctl against the shared node.
inline QString brokerCtl(const QStringList& arguments) {
    return runBrokerScript(QStringList{"ctl", brokerEnv("VITREL_TEST_BROKER_DIR")} + arguments,
                           QProcessEnvironment::systemEnvironment(), 30000);
}

}  // namespace vitrel::tests
