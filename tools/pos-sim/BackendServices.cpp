/*
 * Plays the HTTP back end that a display talks to: it issues access tokens, hands out connection
 * details for a code, registers displays and answers tasks. Requests enter through handle(), which
 * picks the endpoint from the path segments. A client first gets a token by password and then
 * sends it as a bearer token to the other three endpoints, which check it before anything else.
 * Tokens and displays are kept in memory, with times taken from a replaceable clock. Signals
 * announce when a display connects or subscribes.
 */
#include "pos-sim/BackendServices.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>

#include "pos-sim/SimUtil.h"

Q_LOGGING_CATEGORY(lcBackend, "vitrel.possim.backend")

namespace vitrel::tools::possim {

using support::format::Json;

namespace {

constexpr const char* kRealm = "master";
constexpr const char* kClientId = "services-cli";
constexpr const char* kDisplayComponent = "vitrel-app";
constexpr const char* kSubscribeMethod = "vitrel_subscribe";
constexpr int kStatusDone = 3;
constexpr int kStatusCreated = 1;
constexpr int kStatusFailed = 4;
// Sent as seconds_left in each payload reply; nothing counts down from it.
constexpr int kSecondsLeft = 600;

// The token endpoint reports errors with the OAuth field names error and error_description, while
// the other endpoints use SimResponse::error.
SimResponse oauthError(int status, const std::string& error, const std::string& description) {
    return SimResponse::json(status, Json{{"error", error}, {"error_description", description}});
}

// Limits an id to ASCII letters, digits, dot, underscore and hyphen, so an empty id or one with a
// slash or a space does not match. The pattern is static and so is built once.
bool isSafeId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

std::optional<Json> parseObject(const QByteArray& body) {
    // The last argument turns exceptions off: malformed text gives a discarded value instead.
    // Arrays and plain values are turned down too, so callers can use contains() and at() on the
    // result directly.
    Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

}  // namespace

// m_terminalInfo is built from m_settings, since the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so m_settings has to stay declared
// before m_terminalInfo.
BackendServices::BackendServices(SimSettings settings, QObject* parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_terminalInfo(defaultTerminalInfo(m_settings)),
      m_configData(Json::object()),
      m_now([] { return QDateTime::currentDateTimeUtc(); }) {
    m_configData["session_timeout_minutes"] = m_settings.sessionTimeoutMinutes;
    // With no PIN set the key is left out altogether instead of being sent as an empty text.
    if (!m_settings.settingsPin.isEmpty()) {
        m_configData["settings_pin"] = m_settings.settingsPin.toStdString();
    }
}

// The terminal id comes from the settings, so the description agrees with the id that payload()
// sends and task() accepts. The other values are fixed sample data.
Json BackendServices::defaultTerminalInfo(const SimSettings& settings) {
    return Json{{"terminal", {{"id", settings.posTerminalId.toStdString()}, {"name", "Касса 1"}}},
                {"terminal_group",
                 {{"id", "0d9c3b7a-5e21-4f60-8a4b-7c2d1e0f9a83"}, {"name", "Основной зал"}}},
                {"restaurant",
                 {{"name", "Щи да каша"},
                  {"company_name", "ООО «Щи да каша»"},
                  {"address", "Новосибирск, Красный проспект, 25"}}}};
}

// Passing nullopt clears the context; a synchronous subscription is then answered as done but
// without a result.
void BackendServices::setCurrentContext(std::optional<Json> context) {
    m_currentContext = std::move(context);
}

// Takes a description as given and only fills in a missing terminal id. The argument should be a
// JSON object, because operator[] with a key throws on arrays and plain values.
void BackendServices::setTerminalInfo(Json terminalInfo) {
    m_terminalInfo = std::move(terminalInfo);
    // If "terminal" is absent, this access adds it as null. The is_object() test then skips the
    // rest, so no id is added in that case.
    Json& terminal = m_terminalInfo["terminal"];
    if (terminal.is_object() && !terminal.contains("id")) {
        // The id goes in first and the existing fields are copied behind it: {"name": "A"} becomes
        // an object with id and name. Assigning through the reference puts it back into
        // m_terminalInfo. An id supplied by the caller is left alone.
        Json withId{{"id", m_settings.posTerminalId.toStdString()}};
        for (const auto& [key, value] : terminal.items()) withId[key] = value;
        terminal = std::move(withId);
    }
}

// Token expiry, connection and subscription times and task timestamps all come from this function.
// It must be callable, since invoking an empty std::function throws.
void BackendServices::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
}

// Finds or creates the entry for a terminal id. A display that comes back keeps its connectId and
// number; only an unknown id gets new ones.
const ConnectedDisplay& BackendServices::registerDisplay(const QString& terminalId) {
    auto it = m_displays.find(terminalId);
    if (it == m_displays.end()) {
        ConnectedDisplay display;
        display.terminalId = terminalId;
        display.connectId = newUuid();
        // The size is read before the entry is added, so the first display gets 1 and the second
        // 2.
        display.number = int(m_displays.size()) + 1;
        it = m_displays.emplace(terminalId, std::move(display)).first;
    }
    return it->second;
}

// An empty result means that the path is none of these endpoints, which leaves the answer to the
// caller. A known path with the wrong method is answered here instead.
std::optional<SimResponse> BackendServices::handle(const SimRequest& request) {
    const QStringList& s = request.segments;
    if (s.size() == 5 && s[0] == u"realms" && s[2] == u"protocol" && s[3] == u"openid-connect" &&
        s[4] == u"token") {
        // The realm is checked before the method, so an unknown realm gives 404 even for a GET.
        if (s[1] != QLatin1String(kRealm)) return oauthError(404, "Realm does not exist", "");
        if (request.method != "POST") return SimResponse::methodNotAllowed();
        return token(request);
    }
    if (s.size() == 4 && s[0] == u"api" && s[1] == u"v1" && s[2] == u"payload") {
        if (request.method != "GET") return SimResponse::methodNotAllowed();
        return payload(request, s[3]);
    }
    // The seven segments are api, v1, terminals, the terminal id, components, the component and
    // the action, so s[3] and s[5] are the variable parts. An action other than connect or tasks
    // drops through to the empty result.
    if (s.size() == 7 && s[0] == u"api" && s[1] == u"v1" && s[2] == u"terminals" &&
        s[4] == u"components") {
        if (s[6] == u"connect") {
            if (request.method != "PUT") return SimResponse::methodNotAllowed();
            return connect(request, s[3], s[5]);
        }
        if (s[6] == u"tasks") {
            if (request.method != "POST") return SimResponse::methodNotAllowed();
            return task(request, s[3], s[5]);
        }
    }
    return std::nullopt;
}

// Handles the password grant. The form type, grant type, client and credentials are checked in
// that order, and the first failure decides the error.
SimResponse BackendServices::token(const SimRequest& request) {
    // Comparing only the start, in lower case, lets a header through that adds a parameter such as
    // "; charset=UTF-8".
    if (!request.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded")) {
        return oauthError(400, "invalid_request", "Expected a form body");
    }
    const QByteArray& body = request.body;
    if (formValue(body, QStringLiteral("grant_type")) != u"password") {
        return oauthError(400, "unsupported_grant_type", "Unsupported grant_type");
    }
    if (formValue(body, QStringLiteral("client_id")) != QLatin1String(kClientId)) {
        return oauthError(401, "invalid_client", "Invalid client or Invalid client credentials");
    }
    // Both comparisons run before either result is looked at, and the refusal does not say which
    // of the two was wrong.
    const bool userOk = sameSecret(formValue(body, QStringLiteral("username")).toUtf8(),
                                   m_settings.username.toUtf8());
    const bool passwordOk = sameSecret(formValue(body, QStringLiteral("password")).toUtf8(),
                                       m_settings.password.toUtf8());
    if (!userOk || !passwordOk) {
        qCInfo(lcBackend) << "token refused: invalid user credentials";
        return oauthError(401, "invalid_grant", "Invalid user credentials");
    }
    const QDateTime now = m_now();
    // Forget expired tokens so the table stays small in a long demo.
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        // erase() returns the iterator after the removed entry, so the loop must not advance again
        // in that case. A token whose time equals now is dropped, matching checkBearer, which
        // accepts it only while now is earlier.
        it = it->second <= now ? m_tokens.erase(it) : std::next(it);
    }
    const QString access = newToken();
    // With a lifetime of 300 seconds, a token issued at 12:00:00 is refused from 12:05:00 on. Only
    // the access token is stored; the refresh_token in the reply is not, so it cannot serve as a
    // bearer token.
    m_tokens[access] = now.addSecs(m_settings.tokenLifetimeSeconds);
    qCInfo(lcBackend) << "token issued, valid for" << m_settings.tokenLifetimeSeconds << "s";
    return SimResponse::json(200, Json{{"access_token", access.toStdString()},
                                       {"expires_in", m_settings.tokenLifetimeSeconds},
                                       {"refresh_expires_in", 1800},
                                       {"refresh_token", newToken().toStdString()},
                                       {"token_type", "Bearer"},
                                       {"not-before-policy", 0},
                                       {"session_state", newUuid().toStdString()},
                                       {"scope", "profile email"}});
}

// The result is the refusal, so an empty one means that the request may go on. A missing header,
// an unknown token and an expired one all get the same 401.
std::optional<SimResponse> BackendServices::checkBearer(const SimRequest& request) {
    const QByteArray header = request.header("Authorization");
    const QByteArray prefix = "Bearer ";
    if (header.startsWith(prefix)) {
        const auto it = m_tokens.find(QString::fromLatin1(header.mid(prefix.size())));
        if (it != m_tokens.end() && m_now() < it->second) return std::nullopt;
    }
    return SimResponse::error(401, "Токен недействителен или истёк", "invalid_token");
}

SimResponse BackendServices::payload(const SimRequest& request, const QString& code) {
    if (auto refused = checkBearer(request)) return *refused;
    if (!sameSecret(code.toUtf8(), m_settings.code.toUtf8())) {
        qCInfo(lcBackend) << "payload: unknown code";
        return SimResponse::error(404, "Код подключения не найден", "payload_not_found");
    }
    qCInfo(lcBackend) << "payload: code accepted";
    // The terminal_id and component_name sent here are the ones a client must later put into the
    // path of a task, where task() compares them with the same settings.
    return SimResponse::json(200,
                             Json{{"seconds_left", kSecondsLeft},
                                  {"payload",
                                   {{"connection",
                                     {{"terminal_id", m_settings.posTerminalId.toStdString()},
                                      {"component_name", m_settings.componentName.toStdString()}}},
                                    {"terminal_info", m_terminalInfo}}}});
}

// Registers a display, or refreshes one that is already known, and returns its broker settings and
// configuration. All checks come before registerDisplay, so a refused request leaves no entry
// behind.
SimResponse BackendServices::connect(const SimRequest& request, const QString& terminalId,
                                     const QString& component) {
    if (auto refused = checkBearer(request)) return *refused;
    if (component != QLatin1String(kDisplayComponent)) {
        return SimResponse::error(404, "Компонент не найден", "component_not_found");
    }
    if (!isSafeId(terminalId)) {
        return SimResponse::error(400, "Некорректный идентификатор терминала",
                                  "invalid_terminal_id");
    }
    const auto body = parseObject(request.body);
    // Attributes are optional: without them the display is stored with an empty list, which also
    // replaces any list from an earlier connection.
    Json attributes = Json::array();
    if (!body) return SimResponse::error(400, "Ожидался JSON-объект", "invalid_body");
    if (body->contains("attributes")) {
        attributes = body->at("attributes");
        bool valid = attributes.is_array();
        if (valid) {
            // Each entry must be an object with a text key and a text value. The order inside the
            // condition matters, because at() throws on a missing field and contains() has to
            // guard it; once valid is false it stays false.
            for (const Json& attribute : attributes) {
                valid = valid && attribute.is_object() && attribute.contains("key") &&
                        attribute.at("key").is_string() && attribute.contains("value") &&
                        attribute.at("value").is_string();
            }
        }
        if (!valid) {
            return SimResponse::error(400, "Некорректный список атрибутов", "invalid_attributes");
        }
    }
    registerDisplay(terminalId);
    // registerDisplay returns a const reference, so the entry is fetched again for writing. It was
    // found or added just above, so at() cannot throw.
    ConnectedDisplay& display = m_displays.at(terminalId);
    display.attributes = attributes;
    display.connectedAt = m_now();
    qCInfo(lcBackend) << "connect: display" << terminalId << "registered as number"
                      << display.number;

    const Json reply{{"id", display.connectId.toStdString()},
                     {"number", display.number},
                     {"rabbit_mq_config",
                      {{"user", m_settings.amqpUser.toStdString()},
                       {"password", m_settings.amqpPassword.toStdString()},
                       {"vhost", m_settings.amqpVhost.toStdString()},
                       {"host", m_settings.amqpHost.toStdString()},
                       {"port", m_settings.amqpPort.toStdString()}}},
                     {"config", {{"data", m_configData}}},
                     {"attributes", attributes},
                     {"tasks", Json::array()}};
    // The signal goes out after the entry is updated and the reply is built, so directly connected
    // slots see the new data and cannot alter this reply.
    Q_EMIT displayConnected(terminalId);
    return SimResponse::json(200, reply);
}

// The path names the POS terminal and its component, not the display. The display that wants to
// subscribe is named by terminal_id inside the task's payload.
SimResponse BackendServices::task(const SimRequest& request, const QString& terminalId,
                                  const QString& component) {
    if (auto refused = checkBearer(request)) return *refused;
    if (terminalId != m_settings.posTerminalId || component != m_settings.componentName) {
        return SimResponse::error(404, "Терминал или компонент не найден", "terminal_not_found");
    }
    const auto body = parseObject(request.body);
    // The method is required, while the other two fields may be absent but must have the right
    // type when present. The leading test of body keeps the rest from touching an empty optional.
    const bool valid =
        body && body->contains("method") && body->at("method").is_string() &&
        (!body->contains("relative_expiration") || body->at("relative_expiration").is_number()) &&
        (!body->contains("payload") || body->at("payload").is_object());
    if (!valid) return SimResponse::error(400, "Некорректная задача", "invalid_task");

    const std::string method = body->at("method").get<std::string>();
    const Json payload = body->value("payload", Json::object());
    const double expirationValue =
        body->contains("relative_expiration") ? body->at("relative_expiration").get<double>() : 0;
    // The clamp comes before the conversion because a double outside the range of int has no
    // defined result. -5 becomes 0, 2.7 becomes 2 and 5e12 becomes 1000000000, which fits a 32-bit
    // int.
    const int expiration = int(std::clamp(expirationValue, 0.0, 1e9));
    const std::string now = isoTime(m_now());
    Json reply{{"id", newUuid().toStdString()},
               {"terminal_id", terminalId.toStdString()},
               {"component_key", component.toStdString()},
               {"relative_expiration", expiration},
               {"method", method},
               {"payload", payload}};

    const bool sync = request.query.queryItemValue(QStringLiteral("sync")) == u"true";
    // A task that cannot be carried out is still answered with HTTP 200; the failure shows in the
    // status field and the message in result.
    if (method != kSubscribeMethod) {
        reply["status"] = kStatusFailed;
        reply["result"] = Json{{"message", "Неизвестный метод задачи: " + method}};
    } else if (!payload.contains("terminal_id") || !payload.at("terminal_id").is_string()) {
        reply["status"] = kStatusFailed;
        reply["result"] = Json{{"message", "В задаче нет terminal_id"}};
    } else if (!sync) {
        // Without sync=true the task is only acknowledged: no result is attached, no subscription
        // time is recorded and no signal is sent.
        reply["status"] = kStatusCreated;
    } else {
        reply["status"] = kStatusDone;
        if (m_currentContext) reply["result"] = *m_currentContext;
        const QString display =
            QString::fromStdString(payload.at("terminal_id").get<std::string>());
        // A display that has not connected is not turned away. It has no entry to stamp, but it
        // still gets the reply and the signal.
        if (auto it = m_displays.find(display); it != m_displays.end()) {
            it->second.subscribedAt = m_now();
        }
        qCInfo(lcBackend) << "subscribe: display" << display
                          << (m_currentContext ? "gets the current context" : "(no context yet)");
        Q_EMIT displaySubscribed(display);
    }
    // Both times come from the one reading taken before the task was handled, so they are equal.
    reply["updated_at"] = now;
    reply["created_at"] = now;
    return SimResponse::json(200, reply);
}

}  // namespace vitrel::tools::possim
