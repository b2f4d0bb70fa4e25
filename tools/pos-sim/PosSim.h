#pragma once
// The whole simulator: the HTTP services on 127.0.0.1, the scenario player and, unless switched
// off, the POS publisher on the broker. Control endpoints for tests:
//   GET    /__sim/state        displays, scenario position, messages published
//   POST   /__pos/publish?terminal_id=ID   publishes the body as it is on that display's exchange
//   GET    /__sink/envelopes   and DELETE: the error-report sink (EnvelopeSink)

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "pos-sim/BackendServices.h"
#include "pos-sim/ConfigBackend.h"
#include "pos-sim/EnvelopeSink.h"
#include "pos-sim/ImageFolder.h"
#include "pos-sim/SimHttp.h"
#include "pos-sim/SimSettings.h"

namespace vitrel::tools::possim {

class PosPublisher;
class ScenarioPlayer;
class SimHttpServer;

class PosSim : public QObject {
    Q_OBJECT
public:
    /// Empty file and folder settings take the shipped scenario, the shipped build
    /// configuration and a folder under the system's temporary folder.
    explicit PosSim(SimSettings settings, QObject* parent = nullptr);
    ~PosSim() override;

    /// Loads the files, draws the pictures, listens and connects the parts. Returns the error
    /// text when the simulator cannot run.
    std::optional<QString> start();
    /// The port listened on (after start).
    quint16 port() const { return m_port; }
    const SimSettings& settings() const { return m_settings; }

    SimResponse handle(const SimRequest& request);

    BackendServices& backend() { return *m_backend; }
    EnvelopeSink& sink() { return m_sink; }
    ScenarioPlayer* player() const { return m_player; }
    PosPublisher* publisher() const { return m_publisher; }

    static QString shippedScenario();
    static QString shippedBuildConfig();

private:
    void onStep(int index);
    void onDisplayConnected(const QString& terminalId);
    void onDisplayReady(const QString& terminalId);
    void sendCurrentContext(const QString& terminalId);
    SimResponse state() const;
    SimResponse publishRaw(const SimRequest& request);
    support::format::Json preparedContext() const;

    SimSettings m_settings;
    quint16 m_port = 0;
    BackendServices* m_backend = nullptr;
    ConfigBackend m_config;
    EnvelopeSink m_sink;
    std::unique_ptr<ImageFolder> m_images;
    ScenarioPlayer* m_player = nullptr;
    PosPublisher* m_publisher = nullptr;
    SimHttpServer* m_server = nullptr;
};

}  // namespace vitrel::tools::possim
