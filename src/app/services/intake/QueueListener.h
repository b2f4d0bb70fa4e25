#pragma once
// Where a successful connect starts listening on the display's queue: the message intake, looked
// up in the service registry. Header only, so the terminal link can wait for it without linking
// the intake.

#include <QCoro/QCoroTask>

#include "app/models/backend/RabbitMQConfig.h"

namespace vitrel::app::services {

class QueueListener {
public:
    virtual ~QueueListener() = default;
    /// Starts listening with the broker account of a connect reply. Completes once the exchange
    /// and the private queue are set up on the first connection; throws the first error the
    /// connection reports before that.
    virtual QCoro::Task<> startListen(models::RabbitMQConfig config) = 0;
};

}  // namespace vitrel::app::services
