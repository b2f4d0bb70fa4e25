#pragma once
// Arguments of the declare and consume operations of AmqpClient. The protocol's no-wait flag is
// always off: every operation waits for the broker's reply.
//
// The types have constructors on purpose: g++ 12 copies a braced aggregate temporary that sits
// in a co_await expression bit by bit, which breaks its strings; classes with a constructor are
// copied properly. The switches sit in small aggregates of their own, so every call names them
// (`{.durable = true, .autoDelete = true}`); an aggregate of plain flags copies fine bit by bit.

#include <string>

namespace vitrel::support::amqp {

/// The switches of an exchange declaration.
struct ExchangeFlags {
    /// Only checks that the exchange exists.
    bool passive = false;
    bool durable = false;
    bool autoDelete = false;
    bool internal = false;
};

struct ExchangeDeclaration {
    ExchangeDeclaration(std::string name_ = {}, std::string type_ = "direct",
                        ExchangeFlags flags = {})
        : name(std::move(name_)),
          type(std::move(type_)),
          passive(flags.passive),
          durable(flags.durable),
          autoDelete(flags.autoDelete),
          internal(flags.internal) {}

    std::string name;
    std::string type;
    bool passive;
    bool durable;
    bool autoDelete;
    bool internal;
};

/// The switches of a queue declaration.
struct QueueFlags {
    /// Only checks that the queue exists.
    bool passive = false;
    bool durable = false;
    bool exclusive = false;
    bool autoDelete = false;
};

struct QueueDeclaration {
    /// An empty name lets the broker assign one, returned by declareQueue.
    QueueDeclaration(std::string name_ = {}, QueueFlags flags = {})
        : name(std::move(name_)),
          passive(flags.passive),
          durable(flags.durable),
          exclusive(flags.exclusive),
          autoDelete(flags.autoDelete) {}

    std::string name;
    bool passive;
    bool durable;
    bool exclusive;
    bool autoDelete;
};

/// The switches of a consumer.
struct ConsumeFlags {
    bool noLocal = false;
    /// The broker counts a message as acknowledged once delivered.
    bool noAck = true;
    bool exclusive = false;
};

struct ConsumeOptions {
    /// An empty tag lets the broker assign one, returned by consume.
    ConsumeOptions(std::string consumerTag_ = {}, ConsumeFlags flags = {})
        : consumerTag(std::move(consumerTag_)),
          noLocal(flags.noLocal),
          noAck(flags.noAck),
          exclusive(flags.exclusive) {}

    std::string consumerTag;
    bool noLocal;
    bool noAck;
    bool exclusive;
};

}  // namespace vitrel::support::amqp
