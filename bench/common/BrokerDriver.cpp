/*
 * Builds synthetic orders, wraps them in the intake's task messages and sends them to the display
 * under test over a separate librabbitmq connection. A BrokerDriver first pairs the intake and
 * derives the exchange name from its terminal id; message() addresses bodies to that id and
 * publish() sends them to that exchange. start() must come before publish(), and stop() closes the
 * sending side before the listening side.
 */
#include "BrokerDriver.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include <amqp_tcp_socket.h>

#include "app/services/intake/ServiceRabbit.h"
#include "testsupport/RunTask.h"

namespace vitrel::bench {

using namespace std::chrono_literals;
using app::models::RabbitMQConfig;
using app::services::ServiceRabbit;

std::string envOr(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}

RabbitMQConfig brokerAccount() {
    return RabbitMQConfig(envOr("VITREL_BENCH_AMQP_USER", "vitrel-test"),
                          envOr("VITREL_BENCH_AMQP_PASSWORD", "vitrel-test"),
                          envOr("VITREL_BENCH_AMQP_VHOST", "vitrel"),
                          envOr("VITREL_BENCH_AMQP_HOST", "127.0.0.1"),
                          envOr("VITREL_BENCH_AMQP_PORT", "31900"));
}

double percentile(const std::vector<double>& sorted, double share) {
    // The rank is 1-based: five samples at share 0.5 give ceil(2.5) = 3, so index 2. The clamp
    // lifts rank 0 (share 0) to the first sample. The vector must be sorted and not empty, since
    // an empty one has no element to return.
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

Json orderItems(int count, bool mixedNumbers) {
    static const char* const dishes[] = {"Борщ украинский с пампушками", "Пельмени домашние",
                                         "Хачапури по-аджарски", "Сырники со сметаной",
                                         "Латте 0,4 л"};
    static const char* const extras[] = {"Сметана 20%", "Двойная порция", "Без лука",
                                         "Сироп «Солёная карамель»"};
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        Json modifiers = Json::array();
        for (int m = 0; m < 1 + i % 3; ++m) {
            const Json text = std::to_string(30 + i) + ".50";
            modifiers.push_back({{"name", extras[(i + m) % 4]},
                                 {"quantity", 1 + m % 2},
                                 {"price", mixedNumbers && m % 2 == 0 ? Json(25 + i) : text}});
        }
        const Json quantity = mixedNumbers && i % 7 == 0 ? Json(0.255 + i) : Json(1 + i % 4);
        const Json price =
            mixedNumbers && i % 5 == 0 ? Json(489.9 + i) : Json(std::to_string(190 + i) + ".00");
        Json line = {{"itemType", 1},
                     {"primary",
                      {{"name", dishes[i % 5]},
                       {"quantity", quantity},
                       {"price", price},
                       {"modifiers", modifiers}}}};
        if (i % 10 == 3)
            line["secondary"] = {{"name", "Морс облепиховый"}, {"quantity", 1}, {"price", 150}};
        line["modifiers"] =
            i % 4 == 0
                ? Json::array({{{"name", "Упаковка навынос"}, {"quantity", 1}, {"price", 25}}})
                : Json::array();
        items.push_back(std::move(line));
    }
    return items;
}

Json orderContext(int count, const std::string& lastName) {
    Json items = orderItems(count, false);
    // The count check keeps count - 1 from turning into a huge index when it is converted to
    // std::size_t.
    if (count > 0 && !lastName.empty()) items[std::size_t(count - 1)]["primary"]["name"] = lastName;
    Json order = {{"number", 47},
                  {"status", "New"},
                  {"discountAmount", 150},
                  {"orderItems", std::move(items)},
                  {"loyalty",
                   {{"loyaltyEnabled", true},
                    {"bonusEarnEnabled", true},
                    {"promotionsApplied", 2},
                    {"orderPointsEarned", 116},
                    {"orderPointsSpent", 50}}}};
    return Json{{"currentIikoScreen", "OrderEditScreen"},
                {"orderOpened", true},
                {"order", std::move(order)}};
}

PosPublisher::PosPublisher(const RabbitMQConfig& account) : m_conn(amqp_new_connection()) {
    // A constructor that throws never reaches the destructor, so a refused step has to free the
    // connection here.
    const auto fail = [this](const char* why) {
        amqp_destroy_connection(m_conn);
        throw std::runtime_error(why);
    };
    amqp_socket_t* socket = amqp_tcp_socket_new(m_conn);
    if (!socket || amqp_socket_open(socket, account.host().c_str(), std::stoi(account.port())) !=
                       AMQP_STATUS_OK)
        fail("publisher: cannot connect");
    // The 0 before the SASL method turns heartbeats off: this connection is only serviced inside
    // publish calls, so it could not keep them up while idle.
    const amqp_rpc_reply_t login =
        amqp_login(m_conn, account.vhost().c_str(), 0, 131072, 0, AMQP_SASL_METHOD_PLAIN,
                   account.user().c_str(), account.password().c_str());
    if (login.reply_type != AMQP_RESPONSE_NORMAL) fail("publisher: login refused");
    amqp_channel_open(m_conn, 1);
    if (amqp_get_rpc_reply(m_conn).reply_type != AMQP_RESPONSE_NORMAL)
        fail("publisher: channel refused");
}

PosPublisher::~PosPublisher() {
    amqp_channel_close(m_conn, 1, AMQP_REPLY_SUCCESS);
    amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
    amqp_destroy_connection(m_conn);
}

void PosPublisher::publish(const std::string& exchange, const QByteArray& body) {
    amqp_basic_properties_t properties{};
    // librabbitmq sends only the properties whose flag is set, so a new property also needs its
    // bit here.
    properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
    properties.content_type = amqp_cstring_bytes("application/json");
    properties.delivery_mode = 1;
    // The exchange name doubles as the routing key. Both byte ranges point into the caller's
    // buffers without copying, so those buffers must outlive the send.
    const amqp_bytes_t name = amqp_cstring_bytes(exchange.c_str());
    const amqp_bytes_t bytes{static_cast<size_t>(body.size()), const_cast<char*>(body.constData())};
    if (amqp_basic_publish(m_conn, 1, name, name, 0, 0, &properties, bytes) != AMQP_STATUS_OK)
        throw std::runtime_error("publisher: publish failed");
}

BrokerDriver::BrokerDriver(const std::function<void()>& beforePairing)
    : m_account(brokerAccount()) {
    app::services::ServiceRabbitTimings timings;
    timings.setupDelay = 200ms;
    timings.attemptInterval = 200ms;
    m_intake = std::make_unique<intaketest::IntakeEnvironment>(timings, false);
    // Runs between creating the environment and pairing, so whatever it registers is in place when
    // pairing starts. An empty std::function would throw if called, hence the test.
    if (beforePairing) beforePairing();
    m_intake->pair(intaketest::kPosTerminal);
    m_terminalId = m_intake->terminalId();
    m_exchange = ServiceRabbit::exchangeName(m_terminalId);
}

BrokerDriver::~BrokerDriver() = default;

void BrokerDriver::start() {
    testsupport::run(m_intake->get<ServiceRabbit>()->startListen(m_account));
    m_pos = std::make_unique<PosPublisher>(m_account);
}

void BrokerDriver::stop() {
    // With the publisher gone first, a later publish() throws instead of sending to an exchange
    // the display no longer listens on.
    m_pos.reset();
    testsupport::run(m_intake->get<ServiceRabbit>()->stopListen());
}

QByteArray BrokerDriver::message(const Json& context) {
    static constexpr qint64 kEpochMs = 1714557600000LL;
    // One counter feeds both the time and the id: the first message is "task-1", stamped kEpochMs
    // + 1. Stamps therefore rise by a millisecond per message whatever the wall clock does, and
    // the format must keep milliseconds or neighbouring messages would look equally old.
    ++m_messages;
    const std::string at = QDateTime::fromMSecsSinceEpoch(kEpochMs + m_messages, Qt::UTC)
                               .toString(Qt::ISODateWithMs)
                               .toStdString();
    Json body = intaketest::task(m_terminalId, context, at, "gs_update_context",
                                 ServiceRabbit::kComponentKey);
    body["data"]["id"] = "task-" + std::to_string(m_messages);
    return QByteArray::fromStdString(body.dump());
}

void BrokerDriver::publish(const QByteArray& body) {
    if (!m_pos) throw std::runtime_error("publisher: not started");
    m_pos->publish(m_exchange, body);
}

}  // namespace vitrel::bench
