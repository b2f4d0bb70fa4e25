#pragma once
// The private test broker as ctest describes it in the environment (see
// tests/integration/broker/Broker.cmake), running scripts/broker.sh without blocking the event
// loop, and the AmqpError an operation of AmqpClient ends with.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

#include "support/amqp/AmqpError.h"
#include "support/amqp/AmqpSettings.h"
#include "testsupport/RunTask.h"

namespace vitrel::testsupport {

/// One VITREL_TEST_* variable; empty when unset.
QString brokerEnv(const char* name);
/// True when the test runs with the broker fixture (through ctest).
bool hasBroker();
/// Settings of the shared test broker with short attempts, so a failing test ends quickly.
support::amqp::AmqpSettings brokerSettings();

/// Runs scripts/broker.sh with the arguments while the event loop keeps turning; returns its
/// standard output, or a null string when it failed or took longer than the limit.
QString runBrokerScript(
    const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    int timeoutMs = 150000);
/// rabbitmqctl against the shared node.
QString brokerCtl(const QStringList& arguments);

/// The AmqpError the operation ends with; nullopt when it succeeds.
template <class T>
std::optional<support::amqp::AmqpError> amqpFailureOf(
    QCoro::Task<T> task, std::chrono::milliseconds limit = kTaskLimit) {
    const auto failure = failureOf<support::amqp::AmqpException>(std::move(task), limit);
    if (!failure) return std::nullopt;
    return failure->error();
}

}  // namespace vitrel::testsupport
