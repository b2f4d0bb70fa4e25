/*
 * Turns the VITREL_TEST_* environment variables into connection settings and into calls of the
 * broker script. The port variable alone decides whether a broker counts as present. Script runs
 * spin a local event loop, so timers and sockets of the calling test keep working meanwhile.
 */
#include "testsupport/Broker.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace vitrel::testsupport {

QString brokerEnv(const char* name) {
    return qEnvironmentVariable(name);
}

bool hasBroker() {
    return !brokerEnv("VITREL_TEST_AMQP_PORT").isEmpty();
}

support::amqp::AmqpSettings brokerSettings() {
    support::amqp::AmqpSettings settings;
    settings.host = brokerEnv("VITREL_TEST_AMQP_HOST").toStdString();
    settings.port =
        support::amqp::AmqpSettings::parsePort(brokerEnv("VITREL_TEST_AMQP_PORT").toStdString());
    settings.user = brokerEnv("VITREL_TEST_AMQP_USER").toStdString();
    settings.password = brokerEnv("VITREL_TEST_AMQP_PASSWORD").toStdString();
    settings.vhost = brokerEnv("VITREL_TEST_AMQP_VHOST").toStdString();
    settings.connectionName = "vitrel-test";
    settings.attemptInterval = std::chrono::milliseconds(200);
    return settings;
}

QString runBrokerScript(const QStringList& arguments, const QProcessEnvironment& environment,
                        int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // With the loop as context, the timer dies with it when the script ends first.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(brokerEnv("VITREL_TEST_BROKER_SCRIPT"), arguments);
    // A start that fails at once has already emitted its error, and a quit before exec() is lost,
    // so entering the loop would wait out the whole limit.
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (process.error() == QProcess::FailedToStart) return {};
    // Still running here means the limit passed; the child is killed and reaped before its
    // QProcess is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Null is reserved for failure, so a successful script that prints nothing yields an empty,
    // non-null string.
    return out.isNull() ? QString("") : out;
}

QString brokerCtl(const QStringList& arguments) {
    return runBrokerScript(QStringList{"ctl", brokerEnv("VITREL_TEST_BROKER_DIR")} + arguments,
                           QProcessEnvironment::systemEnvironment(), 30000);
}

}  // namespace vitrel::testsupport
