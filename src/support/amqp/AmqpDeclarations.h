#pragma once
// Arguments of the declare and consume operations of AmqpClient. The protocol's no-wait flag is
// always off: every operation waits for the broker's reply.

#include <string>

namespace vitrel::support::amqp {

struct ExchangeDeclaration {
    std::string name;
    std::string type = "direct";
    bool passive = false;
    bool durable = false;
    bool autoDelete = false;
    bool internal = false;
};

struct QueueDeclaration {
    /// Empty: the broker assigns a name, returned by declareQueue.
    std::string name;
    bool passive = false;
    bool durable = false;
    bool exclusive = false;
    bool autoDelete = false;
};

struct ConsumeOptions {
    /// Empty: the broker assigns a tag, returned by consume.
    std::string consumerTag;
    bool noLocal = false;
    /// On: the broker counts a message as acknowledged once delivered.
    bool noAck = true;
    bool exclusive = false;
};

}  // namespace vitrel::support::amqp
