#pragma once
// Arguments of the declare and consume operations of AmqpClient. The protocol's no-wait flag is
// always off: every operation waits for the broker's reply.
//
// The types have constructors on purpose: g++ 12 copies a braced aggregate temporary that sits
// in a co_await expression bit by bit, which breaks its strings; classes with a constructor are
// copied properly.

#include <string>

namespace vitrel::support::amqp {

struct ExchangeDeclaration {
    ExchangeDeclaration(std::string name_ = {}, std::string type_ = "direct", bool passive_ = false,
                        bool durable_ = false, bool autoDelete_ = false, bool internal_ = false)
        : name(std::move(name_)),
          type(std::move(type_)),
          passive(passive_),
          durable(durable_),
          autoDelete(autoDelete_),
          internal(internal_) {}

    std::string name;
    std::string type;
    bool passive;
    bool durable;
    bool autoDelete;
    bool internal;
};

struct QueueDeclaration {
    /// An empty name lets the broker assign one, returned by declareQueue.
    QueueDeclaration(std::string name_ = {}, bool passive_ = false, bool durable_ = false,
                     bool exclusive_ = false, bool autoDelete_ = false)
        : name(std::move(name_)),
          passive(passive_),
          durable(durable_),
          exclusive(exclusive_),
          autoDelete(autoDelete_) {}

    std::string name;
    bool passive;
    bool durable;
    bool exclusive;
    bool autoDelete;
};

struct ConsumeOptions {
    /// An empty tag lets the broker assign one, returned by consume. With noAck the broker
    /// counts a message as acknowledged once delivered.
    ConsumeOptions(std::string consumerTag_ = {}, bool noLocal_ = false, bool noAck_ = true,
                   bool exclusive_ = false)
        : consumerTag(std::move(consumerTag_)),
          noLocal(noLocal_),
          noAck(noAck_),
          exclusive(exclusive_) {}

    std::string consumerTag;
    bool noLocal;
    bool noAck;
    bool exclusive;
};

}  // namespace vitrel::support::amqp
