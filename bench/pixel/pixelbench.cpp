// Message to pixel: an app context published on the display's exchange until the frame that
// shows it has been swapped, with the order panel on screen. Each message renames the order's
// last line ("Маркер <n>"); the time runs from the publish to the first swapped frame after
// which that name is a text of the scene.
//
//   pixelbench [--lines N]... [--messages M]      (default: --lines 50 --lines 200, 200 messages)
//
// The scene is drawn by Qt Quick's software renderer (set QT_QUICK_BACKEND to choose another)
// on the platform Qt picks: run it with QT_QPA_PLATFORM=offscreen, or under Xvfb with xcb. The
// broker is read from VITREL_BENCH_AMQP_HOST / _PORT (56900) / _USER / _PASSWORD / _VHOST, as
// the intake bench does. The peak resident memory of the process is printed at the end (run
// with a single --lines 200 for the figure of a 200-line order on screen).

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <amqp.h>
#include <amqp_tcp_socket.h>

#include "IntakeTestSupport.h"
#include "UiTestSupport.h"
#include "app/models/backend/RabbitMQConfig.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/format/Json.h"

using namespace vitrel;
using namespace std::chrono_literals;
using app::models::RabbitMQConfig;
using app::services::ServiceRabbit;
using support::format::Json;
using Clock = std::chrono::steady_clock;

namespace {

std::string envOr(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}

RabbitMQConfig brokerAccount() {
    return RabbitMQConfig(envOr("VITREL_BENCH_AMQP_USER", "vitrel-test"),
                          envOr("VITREL_BENCH_AMQP_PASSWORD", "vitrel-test"),
                          envOr("VITREL_BENCH_AMQP_VHOST", "vitrel"),
                          envOr("VITREL_BENCH_AMQP_HOST", "127.0.0.1"),
                          envOr("VITREL_BENCH_AMQP_PORT", "56900"));
}

/// An open order of `count` lines, each with one to three modifiers, every fourth with a line
/// modifier and every tenth with a second product; loyalty on.
Json orderContext(int count) {
    static const char* const dishes[] = {"Борщ украинский с пампушками", "Пельмени домашние",
                                         "Хачапури по-аджарски", "Сырники со сметаной",
                                         "Латте 0,4 л"};
    static const char* const extras[] = {"Сметана 20%", "Двойная порция", "Без лука",
                                         "Сироп «Солёная карамель»"};
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        Json modifiers = Json::array();
        for (int m = 0; m < 1 + i % 3; ++m)
            modifiers.push_back({{"name", extras[(i + m) % 4]},
                                 {"quantity", 1 + m % 2},
                                 {"price", std::to_string(30 + i) + ".50"}});
        Json line = {{"itemType", 1},
                     {"primary",
                      {{"name", dishes[i % 5]},
                       {"quantity", 1 + i % 4},
                       {"price", std::to_string(190 + i) + ".00"},
                       {"modifiers", modifiers}}}};
        if (i % 10 == 3)
            line["secondary"] = {{"name", "Морс облепиховый"}, {"quantity", 1}, {"price", 150}};
        line["modifiers"] =
            i % 4 == 0
                ? Json::array({{{"name", "Упаковка навынос"}, {"quantity", 1}, {"price", 25}}})
                : Json::array();
        items.push_back(std::move(line));
    }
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
    return Json{{"terminalId", intaketest::kPosTerminal},
                {"currentIikoScreen", "OrderEditScreen"},
                {"orderOpened", true},
                {"order", std::move(order)}};
}

/// The POS side: a blocking librabbitmq connection of its own.
class PosPublisher {
public:
    explicit PosPublisher(const RabbitMQConfig& account) : m_conn(amqp_new_connection()) {
        amqp_socket_t* socket = amqp_tcp_socket_new(m_conn);
        if (!socket || amqp_socket_open(socket, account.host().c_str(),
                                        std::stoi(account.port())) != AMQP_STATUS_OK)
            throw std::runtime_error("publisher: cannot connect");
        const amqp_rpc_reply_t login =
            amqp_login(m_conn, account.vhost().c_str(), 0, 131072, 0, AMQP_SASL_METHOD_PLAIN,
                       account.user().c_str(), account.password().c_str());
        if (login.reply_type != AMQP_RESPONSE_NORMAL)
            throw std::runtime_error("publisher: login refused");
        amqp_channel_open(m_conn, 1);
        if (amqp_get_rpc_reply(m_conn).reply_type != AMQP_RESPONSE_NORMAL)
            throw std::runtime_error("publisher: channel refused");
    }
    ~PosPublisher() {
        amqp_channel_close(m_conn, 1, AMQP_REPLY_SUCCESS);
        amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(m_conn);
    }
    PosPublisher(const PosPublisher&) = delete;
    PosPublisher& operator=(const PosPublisher&) = delete;

    void publish(const std::string& exchange, const QByteArray& body) {
        amqp_basic_properties_t properties{};
        properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
        properties.content_type = amqp_cstring_bytes("application/json");
        properties.delivery_mode = 1;
        const amqp_bytes_t name = amqp_cstring_bytes(exchange.c_str());
        const amqp_bytes_t bytes{static_cast<size_t>(body.size()),
                                 const_cast<char*>(body.constData())};
        if (amqp_basic_publish(m_conn, 1, name, name, 0, 0, &properties, bytes) != AMQP_STATUS_OK)
            throw std::runtime_error("publisher: publish failed");
    }

private:
    amqp_connection_state_t m_conn;
};

bool sceneShows(QQuickItem* item, const QString& text) {
    if (!item->isVisible()) return false;
    if (item->inherits("QQuickText") &&
        item->property("text").toString().compare(text, Qt::CaseInsensitive) == 0)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem* child) { return sceneShows(child, text); });
}

double percentile(const std::vector<double>& sorted, double share) {
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void runCase(int lines, int messages) {
    app::services::ServiceRabbitTimings timings;
    timings.setupDelay = 200ms;
    timings.attemptInterval = 200ms;
    intaketest::IntakeEnvironment intake(timings, false);
    intake.pair(intaketest::kPosTerminal);
    uitest::UiEnvironment ui;

    const RabbitMQConfig account = brokerAccount();
    auto rabbit = intake.get<ServiceRabbit>();
    testsupport::run(rabbit->startListen(account));
    const std::string terminalId = intake.terminalId();
    const std::string exchange = ServiceRabbit::exchangeName(terminalId);
    PosPublisher pos(account);

    auto view = ui.view(QStringLiteral("order/WidgetOrder.qml"), QSize(1024, 768));
    if (!view) throw std::runtime_error("the order panel did not load");
    QQuickItem* root = view->rootObject();

    Json context = orderContext(lines);
    const qint64 epochMs = 1714557600000LL;
    int sequence = 0;
    QString expected;
    Clock::time_point shownAt;
    QEventLoop loop;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] {
        if (expected.isEmpty() || !sceneShows(root, expected)) return;
        shownAt = Clock::now();
        expected.clear();
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    // One message; the time until its frame, or a negative value when it never came.
    const auto measure = [&]() -> double {
        ++sequence;
        const QString name = QStringLiteral("Маркер %1").arg(sequence);
        context["order"]["orderItems"].back()["primary"]["name"] = name.toStdString();
        const std::string at = QDateTime::fromMSecsSinceEpoch(epochMs + sequence, Qt::UTC)
                                   .toString(Qt::ISODateWithMs)
                                   .toStdString();
        const Json body = intaketest::task(terminalId, context, at);
        const QByteArray bytes = QByteArray::fromStdString(body.dump());
        expected = name;
        const auto start = Clock::now();
        pos.publish(exchange, bytes);
        limit.start(10s);
        loop.exec();
        limit.stop();
        if (!expected.isEmpty()) return -1;
        return std::chrono::duration<double, std::milli>(shownAt - start).count();
    };

    for (int i = 0; i < 10; ++i)
        if (measure() < 0) throw std::runtime_error("warm-up message not shown within 10 s");
    std::vector<double> samples;
    for (int i = 0; i < messages; ++i) {
        const double ms = measure();
        if (ms < 0)
            throw std::runtime_error("message " + std::to_string(i) + " not shown within 10 s");
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%3d lines, %d messages: median %.2f ms, p99 %.2f ms, min %.2f ms, max %.2f ms\n",
                lines, messages, percentile(samples, 0.5), percentile(samples, 0.99),
                samples.front(), samples.back());
    std::fflush(stdout);
    testsupport::run(rabbit->stopListen());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    std::vector<int> lines;
    int messages = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--lines" && i + 1 < args.size())
            lines.push_back(args[++i].toInt());
        else if (args[i] == "--messages" && i + 1 < args.size())
            messages = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "pixelbench: unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (lines.empty()) lines = {50, 200};
    std::printf(
        "platform %s, renderer %s, broker port %s\n", qPrintable(QGuiApplication::platformName()),
        qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? "software"
                                                        : qPrintable(qgetenv("QT_QUICK_BACKEND")),
        envOr("VITREL_BENCH_AMQP_PORT", "56900").c_str());
    try {
        for (int n : lines) runCase(n, messages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pixelbench: %s\n", e.what());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
