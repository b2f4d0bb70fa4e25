/*
 * Joins the scenario player, the HTTP services and the broker publisher. A display that connects
 * to the backend is handed to the publisher, which reports when its exchange exists; only then
 * does the player start, and each step it reports is stored in the backend and published to the
 * displays that are ready. With the broker switched off, the connection itself starts the player
 * and a step changes just the backend's data. start must succeed before displays can be served, as
 * it creates the player and the publisher and opens the port.
 */
#include "pos-sim/PosSim.h"

#include <QDir>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTimer>

#include "pos-sim/ImageGenerator.h"
#include "pos-sim/PosMessages.h"
#include "pos-sim/PosPublisher.h"
#include "pos-sim/Scenario.h"
#include "pos-sim/ScenarioPlayer.h"
#include "pos-sim/SimHttpServer.h"
#include "pos-sim/SimUtil.h"
#include "support/amqp/AmqpSettings.h"

Q_LOGGING_CATEGORY(lcSim, "vitrel.possim")

namespace vitrel::tools::possim {

using support::format::Json;

namespace {

// The display declares its exchange first and binds its queue right after; a message sent in
// between would be lost.
constexpr int kReadySettleMs = 500;
// 16,777,216 bytes; a body of exactly this size is still accepted, one byte more gets 413.
constexpr qsizetype kMaxRawMessageBytes = qsizetype{16} * 1024 * 1024;

SimSettings withDefaults(SimSettings settings) {
    if (settings.scenarioFile.isEmpty()) settings.scenarioFile = PosSim::shippedScenario();
    if (settings.buildConfigFile.isEmpty()) settings.buildConfigFile = PosSim::shippedBuildConfig();
    if (settings.imagesDir.isEmpty()) {
        settings.imagesDir = QDir::temp().filePath(QStringLiteral("vitrel-pos-sim/images"));
    }
    return settings;
}

}  // namespace

QString PosSim::shippedScenario() {
    return QStringLiteral(VITREL_POSSIM_DIR "/scenarios/restaurant.json");
}

QString PosSim::shippedBuildConfig() {
    return QStringLiteral(VITREL_POSSIM_DIR "/config/build_config.json");
}

// Members are built in the order of their declaration, so m_settings already holds the defaults
// when the backend, the configuration service and the image folder read it.
PosSim::PosSim(SimSettings settings, QObject* parent)
    : QObject(parent),
      m_settings(withDefaults(std::move(settings))),
      m_backend(new BackendServices(m_settings, this)),
      m_config(m_settings.configId, m_settings.apiKey),
      m_images(std::make_unique<ImageFolder>(m_settings.imagesDir)) {}

PosSim::~PosSim() {
    // The publisher's pending broker work must end before the rest goes.
    delete m_publisher;
    m_publisher = nullptr;
}

// A bad scenario, a bad build configuration or a port that cannot be bound ends the start with a
// text; a picture that cannot be drawn is only logged.
std::optional<QString> PosSim::start() {
    std::optional<Scenario> scenario;
    try {
        scenario = Scenario::load(m_settings.scenarioFile);
    } catch (const ScenarioError& e) {
        return QStringLiteral("scenario: %1").arg(QString::fromUtf8(e.what()));
    }
    if (auto error = m_config.load(m_settings.buildConfigFile)) return error;
    if (scenario->terminalInfo().is_object()) m_backend->setTerminalInfo(scenario->terminalInfo());
    for (const QString& problem :
         ImageGenerator::generate(scenario->images(), m_settings.imagesDir)) {
        qCWarning(lcSim).noquote() << "images:" << problem;
    }

    m_player = new ScenarioPlayer(std::move(*scenario), !m_settings.once, this);
    connect(m_player, &ScenarioPlayer::stepStarted, this, &PosSim::onStep);
    connect(m_backend, &BackendServices::displayConnected, this, &PosSim::onDisplayConnected);

    if (m_settings.amqpEnabled) {
        support::amqp::AmqpSettings amqp;
        amqp.host = m_settings.amqpHost.toStdString();
        amqp.port = support::amqp::AmqpSettings::parsePort(m_settings.amqpPort.toStdString());
        amqp.vhost = m_settings.amqpVhost.toStdString();
        amqp.user = m_settings.amqpUser.toStdString();
        amqp.password = m_settings.amqpPassword.toStdString();
        m_publisher = new PosPublisher(amqp, this);
        connect(m_publisher, &PosPublisher::displayReady, this, [this](const QString& id) {
            QTimer::singleShot(kReadySettleMs, this, [this, id] { onDisplayReady(id); });
        });
    }

    m_server =
        new SimHttpServer([this](const SimRequest& request) { return handle(request); }, this);
    // Listening comes last because a request can lead to onDisplayConnected, which needs m_player
    // and picks its path by m_publisher. The port really bound is kept, since picture addresses
    // are built from it; 0 stands for failure.
    m_port = m_server->listen(QHostAddress::LocalHost, m_settings.port);
    if (m_port == 0) {
        return QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_settings.port);
    }
    qCInfo(lcSim).noquote() << "images in" << m_settings.imagesDir << "served at"
                            << m_settings.imagesBaseUrl(m_port);
    return std::nullopt;
}

// The control endpoints are matched first, then the services are asked in turn and the first one
// with an answer wins. Where two of them would claim the same path, this order decides.
SimResponse PosSim::handle(const SimRequest& request) {
    const QStringList& s = request.segments;
    if (s.size() == 2 && s[0] == u"__sim" && s[1] == u"state") {
        return request.method == "GET" ? state() : SimResponse::methodNotAllowed();
    }
    if (s.size() == 2 && s[0] == u"__pos" && s[1] == u"publish") {
        return request.method == "POST" ? publishRaw(request) : SimResponse::methodNotAllowed();
    }
    if (auto response = m_backend->handle(request)) return *response;
    if (auto response = m_config.handle(request)) return *response;
    if (auto response = m_sink.handle(request)) return *response;
    if (auto response = m_images->handle(request)) return *response;
    return SimResponse::notFound();
}

// Null means that there is nothing to show yet: no player, or a player without a context. The
// picture addresses take m_port, so the result is usable only after start has bound the port.
Json PosSim::preparedContext() const {
    if (!m_player || m_player->currentContext().is_null()) return nullptr;
    return Scenario::prepareContext(m_player->currentContext(), m_settings.imagesBaseUrl(m_port),
                                    m_settings.posTerminalId);
}

void PosSim::onStep(int index) {
    const ScenarioStep& step = m_player->scenario().steps().at(std::size_t(index));
    // With no publisher the list is empty, so the loops below never touch the null pointer.
    const QStringList targets = m_publisher ? m_publisher->readyDisplays() : QStringList();
    if (step.kind == ScenarioStep::Kind::Config) {
        // Kept in the backend as well, for displays that are not ready now: sendCurrentContext
        // later sends them the context, not this data.
        m_backend->setTerminalConfigData(step.data);
        for (const QString& id : targets) {
            m_publisher->publish(id, QByteArray::fromStdString(
                                         support::format::dumpJson(configUpdate(id, step.data))));
        }
        return;
    }
    const Json context = preparedContext();
    m_backend->setCurrentContext(context);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& id : targets) {
        m_publisher->publish(id, QByteArray::fromStdString(
                                     support::format::dumpJson(contextTask(id, context, now))));
    }
}

void PosSim::onDisplayConnected(const QString& terminalId) {
    if (m_publisher) {
        // The player has to wait here: a first step played now would find no ready display and its
        // message would reach nobody.
        m_publisher->addDisplay(terminalId);
    } else if (!m_player->isRunning()) {
        m_player->start();
    }
}

void PosSim::onDisplayReady(const QString& terminalId) {
    // Runs 500 ms after displayReady; the exchange can be found gone in that time, and then the
    // display is probed again and comes back here later.
    if (!m_publisher || !m_publisher->isReady(terminalId)) return;
    if (!m_player->isRunning()) {
        m_player->start();
    } else {
        // All displays share one player: a second display that gets ready during step 3 receives
        // the current context and joins there, without the earlier steps.
        sendCurrentContext(terminalId);
    }
}

void PosSim::sendCurrentContext(const QString& terminalId) {
    const Json context = preparedContext();
    if (context.is_null()) return;
    m_publisher->publish(terminalId,
                         QByteArray::fromStdString(support::format::dumpJson(
                             contextTask(terminalId, context, QDateTime::currentDateTime()))));
}

SimResponse PosSim::state() const {
    Json displays = Json::array();
    for (const auto& [id, display] : m_backend->displays()) {
        displays.push_back(
            Json{{"terminal_id", id.toStdString()},
                 {"connect_id", display.connectId.toStdString()},
                 {"number", display.number},
                 {"attributes", display.attributes},
                 {"connected_at", isoTime(display.connectedAt)},
                 {"subscribed_at",
                  display.subscribedAt ? Json(isoTime(*display.subscribedAt)) : Json(nullptr)},
                 {"ready", m_publisher && m_publisher->isReady(id)}});
    }
    // Zero-based, and -1 without a player: of 4 steps the last is reported as 3 beside a "steps"
    // of 4. A negative value also leaves out the title, which has no step to come from.
    const int step = m_player ? m_player->currentStep() : -1;
    Json scenario{{"name", m_player ? m_player->scenario().name().toStdString() : std::string()},
                  {"running", m_player && m_player->isRunning()},
                  {"step", step},
                  {"steps", m_player ? int(m_player->scenario().steps().size()) : 0}};
    if (step >= 0) {
        scenario["title"] = m_player->scenario().steps().at(std::size_t(step)).title.toStdString();
    }
    return SimResponse::json(200,
                             Json{{"displays", displays},
                                  {"scenario", scenario},
                                  {"amqp", m_publisher != nullptr},
                                  {"published", m_publisher ? m_publisher->publishedCount() : 0},
                                  {"envelopes", m_sink.envelopes().size()}});
}

SimResponse PosSim::publishRaw(const SimRequest& request) {
    if (!m_publisher) return SimResponse::error(503, "Publishing is switched off", "no_amqp");
    const QString id =
        request.query.queryItemValue(QStringLiteral("terminal_id"), QUrl::FullyDecoded);
    // Tested before readiness, so a mistyped id gives 404 and a known display whose exchange is
    // not there gives 409.
    if (m_backend->displays().count(id) == 0) {
        return SimResponse::error(404, "Unknown display", "unknown_display");
    }
    if (!m_publisher->isReady(id)) {
        return SimResponse::error(409, "The display's exchange is not declared", "not_ready");
    }
    if (request.body.size() > kMaxRawMessageBytes) {
        return SimResponse::error(413, "Message too large", "too_large");
    }
    m_publisher->publish(id, request.body);
    // 202 because the message is only queued; the publisher can still drop it when its turn comes.
    return SimResponse::json(202, Json{{"queued", true}});
}

}  // namespace vitrel::tools::possim
