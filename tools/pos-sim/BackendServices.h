#pragma once
// The auth, payloads and terminals services as the display sees them: the token endpoint with
// the service account's password grant, the pairing payload of the one known code, the connect
// call that hands out the broker account, and the task call whose subscription reply carries the
// POS terminal's current context.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "pos-sim/SimHttp.h"
#include "pos-sim/SimSettings.h"
#include "support/format/Json.h"

namespace vitrel::tools::possim {

/// One display that called connect.
struct ConnectedDisplay {
    QString terminalId;
    /// The id and number of the connect reply, stable for the display.
    QString connectId;
    int number = 0;
    support::format::Json attributes = support::format::Json::array();
    QDateTime connectedAt;
    std::optional<QDateTime> subscribedAt;
};

class BackendServices : public QObject {
    Q_OBJECT
public:
    explicit BackendServices(SimSettings settings, QObject* parent = nullptr);

    /// Answers a request of the three services; nothing when the path is not theirs.
    std::optional<SimResponse> handle(const SimRequest& request);

    /// The context that a subscription reply carries (none: the reply has no "result").
    void setCurrentContext(std::optional<support::format::Json> context);
    /// The terminal info of the pairing payload (object with "terminal", "terminal_group",
    /// "restaurant").
    void setTerminalInfo(support::format::Json terminalInfo);
    /// The terminal configuration data ("session_timeout_minutes", "settings_pin") of later
    /// connect replies.
    void setTerminalConfigData(support::format::Json data) { m_configData = std::move(data); }
    /// Replaces the clock that token expiry is measured with.
    void setClock(std::function<QDateTime()> now);

    const std::map<QString, ConnectedDisplay>& displays() const { return m_displays; }
    /// The connect reply's "id" and "number" for a display, registering it when new.
    const ConnectedDisplay& registerDisplay(const QString& terminalId);

    static support::format::Json defaultTerminalInfo(const SimSettings& settings);

Q_SIGNALS:
    /// A display registered itself (every connect call, also repeated ones).
    void displayConnected(const QString& terminalId);
    /// A display subscribed to the POS terminal.
    void displaySubscribed(const QString& terminalId);

private:
    SimResponse token(const SimRequest& request);
    SimResponse payload(const SimRequest& request, const QString& code);
    SimResponse connect(const SimRequest& request, const QString& terminalId,
                        const QString& component);
    SimResponse task(const SimRequest& request, const QString& terminalId,
                     const QString& component);
    /// An error response when the request carries no valid bearer token.
    std::optional<SimResponse> checkBearer(const SimRequest& request);

    SimSettings m_settings;
    support::format::Json m_terminalInfo;
    support::format::Json m_configData;
    std::optional<support::format::Json> m_currentContext;
    std::function<QDateTime()> m_now;
    /// Access token → expiry.
    std::map<QString, QDateTime> m_tokens;
    std::map<QString, ConnectedDisplay> m_displays;
};

}  // namespace vitrel::tools::possim
