/*
 * Fills the simulator's settings from three layers: the values already in the object, then an
 * optional JSON file, then command-line options, each overriding the one before. parse drives this
 * and calls readFile before it applies any option. Both return an error text, or nullopt on
 * success, and both finish with validate, which checks the rules that span all sources. A failure
 * can leave some fields already changed, so the object should be used only after nullopt.
 */
#include "pos-sim/SimSettings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

#include "support/format/Json.h"

namespace vitrel::tools::possim {

using support::format::Json;

namespace {

// Both bounds are inclusive. Empty text, stray letters and int overflow all make toInt fail. The
// optional keeps a valid 0 apart from a failure: with 0 to 65535, "0" gives 0 and "70000" gives
// nullopt.
std::optional<int> parseInt(const QString& text, int min, int max) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

// Ids end up in URL paths and exchange names.
bool isSafeId(const QString& id) {
    // "till-01" passes; "a/b" fails because a slash would split a URL path, and empty text fails
    // because at least one character is required.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

// Reports the first broken rule, so a user with several mistakes sees them one run at a time.
std::optional<QString> validate(const SimSettings& s) {
    if (s.code.isEmpty()) return QStringLiteral("the pairing code must not be empty");
    if (!isSafeId(s.posTerminalId)) return QStringLiteral("bad POS terminal id");
    if (!isSafeId(s.componentName)) return QStringLiteral("bad component name");
    if (!isSafeId(s.configId)) return QStringLiteral("bad configuration id");
    if (s.tokenLifetimeSeconds <= 0) return QStringLiteral("the token lifetime must be positive");
    return std::nullopt;
}

}  // namespace

// Needs the port really bound, not the configured one, because a configured 0 lets the system
// choose. publicUrl, when given, wins and the port is ignored.
QString SimSettings::imagesBaseUrl(quint16 actualPort) const {
    QString base =
        publicUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:%1").arg(actualPort) : publicUrl;
    while (base.endsWith(u'/')) base.chop(1);
    // The trailing slashes are gone by now, so "base", "base/" and "base//" all give
    // "base/images". The result has no final slash either; a scenario text supplies its own, as in
    // "{images}/a.png".
    return base + QStringLiteral("/images");
}

// Touches only the fields whose keys are present, so a file can hold a single setting and leave
// the rest at their earlier values. Unknown keys are ignored.
std::optional<QString> SimSettings::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the settings file %1").arg(path);
    }
    // Relative paths in the file count from the file's own folder, not the working directory:
    // "../day.json" in /sim/conf/settings.json becomes /sim/day.json. Absolute paths keep their
    // place.
    const QDir base = QFileInfo(path).absoluteDir();
    const auto resolve = [&base](const std::string& value) {
        return QDir::cleanPath(base.absoluteFilePath(QString::fromStdString(value)));
    };
    // Parsing and the typed reads below report faults by throwing; the handler turns them into the
    // returned text, so callers see one kind of error.
    try {
        const Json json = Json::parse(file.readAll().toStdString());
        if (!json.is_object()) return QStringLiteral("the settings file must hold a JSON object");
        // An absent key keeps the target, but a present null or number throws, because get
        // converts only JSON text to a string.
        const auto text = [&json](const char* key, QString& target) {
            if (json.contains(key))
                target = QString::fromStdString(json.at(key).get<std::string>());
        };
        const auto number = [&json](const char* key, auto& target) {
            if (!json.contains(key)) return;
            // Tested explicitly because get would quietly cut 1.5 down to 1.
            if (!json.at(key).is_number_integer()) {
                throw std::runtime_error(std::string(key) + " must be an integer");
            }
            target = json.at(key).get<std::decay_t<decltype(target)>>();
        };
        // Strict: only true and false are accepted, while 1 or "true" throws.
        const auto flag = [&json](const char* key, bool& target) {
            if (json.contains(key)) target = json.at(key).get<bool>();
        };
        number("port", port);
        text("publicUrl", publicUrl);
        text("amqpHost", amqpHost);
        // The field is text, but the file may give either form: 5672 and "5672" both end as
        // "5672". Any other type throws in get<std::string>.
        if (json.contains("amqpPort")) {
            const Json& value = json.at("amqpPort");
            amqpPort = value.is_number_integer() ? QString::number(value.get<int>())
                                                 : QString::fromStdString(value.get<std::string>());
        }
        text("amqpUser", amqpUser);
        text("amqpPassword", amqpPassword);
        text("amqpVhost", amqpVhost);
        flag("amqpEnabled", amqpEnabled);
        text("username", username);
        text("password", password);
        number("tokenLifetimeSeconds", tokenLifetimeSeconds);
        text("code", code);
        text("posTerminalId", posTerminalId);
        text("componentName", componentName);
        number("sessionTimeoutMinutes", sessionTimeoutMinutes);
        text("settingsPin", settingsPin);
        text("configId", configId);
        text("apiKey", apiKey);
        if (json.contains("buildConfig"))
            buildConfigFile = resolve(json.at("buildConfig").get<std::string>());
        if (json.contains("scenario"))
            scenarioFile = resolve(json.at("scenario").get<std::string>());
        if (json.contains("images")) imagesDir = resolve(json.at("images").get<std::string>());
        flag("once", once);
    } catch (const std::exception& e) {
        // Both values go into one arg call, so a "%2" inside the path is not mistaken for the
        // second marker.
        return QStringLiteral("bad settings file %1: %2").arg(path, QString::fromUtf8(e.what()));
    }
    // Checked before any command-line option is applied, so a file with an empty "code" is refused
    // even when --code is given as well.
    return validate(*this);
}

// Expects the program name as the first argument, as QCommandLineParser does. A new option needs
// three things here: its definition, a place in addOptions, and a line that applies it after the
// settings file is read.
std::optional<QString> SimSettings::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The outside world of the customer display: token, payloads and terminals services, "
        "configuration backend, error-report sink, image server and a scripted POS."));
    parser.addHelpOption();
    const QCommandLineOption settingsFile(
        QStringLiteral("settings"), QStringLiteral("JSON settings file."), QStringLiteral("FILE"));
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("HTTP port on 127.0.0.1 (0: a free one)."),
                                     QStringLiteral("PORT"));
    const QCommandLineOption publicUrlOpt(QStringLiteral("public-url"),
                                          QStringLiteral("Base URL of the images in contexts."),
                                          QStringLiteral("URL"));
    const QCommandLineOption amqpHostOpt(QStringLiteral("amqp-host"),
                                         QStringLiteral("Broker host handed to the display."),
                                         QStringLiteral("HOST"));
    const QCommandLineOption amqpPortOpt(QStringLiteral("amqp-port"),
                                         QStringLiteral("Broker port."), QStringLiteral("PORT"));
    const QCommandLineOption amqpUserOpt(QStringLiteral("amqp-user"),
                                         QStringLiteral("Broker user."), QStringLiteral("USER"));
    const QCommandLineOption amqpPasswordOpt(QStringLiteral("amqp-password"),
                                             QStringLiteral("Broker password."),
                                             QStringLiteral("PASSWORD"));
    const QCommandLineOption amqpVhostOpt(QStringLiteral("amqp-vhost"),
                                          QStringLiteral("Broker virtual host."),
                                          QStringLiteral("VHOST"));
    // Without a value name the option is a bare switch that takes no argument.
    const QCommandLineOption noAmqpOpt(QStringLiteral("no-amqp"),
                                       QStringLiteral("Serve HTTP only; publish nothing."));
    const QCommandLineOption userOpt(QStringLiteral("user"),
                                     QStringLiteral("Service account user name."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption passwordOpt(QStringLiteral("password"),
                                         QStringLiteral("Service account password."),
                                         QStringLiteral("PASSWORD"));
    const QCommandLineOption tokenLifetimeOpt(QStringLiteral("token-lifetime"),
                                              QStringLiteral("Access token lifetime in seconds."),
                                              QStringLiteral("SECONDS"));
    const QCommandLineOption codeOpt(
        QStringLiteral("code"), QStringLiteral("The known pairing code."), QStringLiteral("CODE"));
    const QCommandLineOption posTerminalOpt(QStringLiteral("pos-terminal"),
                                            QStringLiteral("POS terminal id of the pairing."),
                                            QStringLiteral("ID"));
    const QCommandLineOption componentOpt(QStringLiteral("component"),
                                          QStringLiteral("POS plug-in component name."),
                                          QStringLiteral("NAME"));
    const QCommandLineOption sessionTimeoutOpt(
        QStringLiteral("session-timeout"),
        QStringLiteral("session_timeout_minutes of the connect reply."), QStringLiteral("MINUTES"));
    const QCommandLineOption settingsPinOpt(QStringLiteral("settings-pin"),
                                            QStringLiteral("settings_pin of the connect reply."),
                                            QStringLiteral("PIN"));
    const QCommandLineOption configIdOpt(QStringLiteral("config-id"),
                                         QStringLiteral("Id of the served build configuration."),
                                         QStringLiteral("ID"));
    const QCommandLineOption apiKeyOpt(QStringLiteral("api-key"),
                                       QStringLiteral("API key of the configuration backend."),
                                       QStringLiteral("KEY"));
    const QCommandLineOption buildConfigOpt(QStringLiteral("build-config"),
                                            QStringLiteral("Build configuration JSON to serve."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption scenarioOpt(QStringLiteral("scenario"),
                                         QStringLiteral("Scenario JSON to play."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption imagesOpt(QStringLiteral("images"),
                                       QStringLiteral("Folder of the image server."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption onceOpt(QStringLiteral("once"),
                                     QStringLiteral("Play the scenario once."));
    // Must come before parse, which reports an option it has not been given as unknown.
    parser.addOptions({settingsFile,   portOpt,        publicUrlOpt,    amqpHostOpt,
                       amqpPortOpt,    amqpUserOpt,    amqpPasswordOpt, amqpVhostOpt,
                       noAmqpOpt,      userOpt,        passwordOpt,     tokenLifetimeOpt,
                       codeOpt,        posTerminalOpt, componentOpt,    sessionTimeoutOpt,
                       settingsPinOpt, configIdOpt,    apiKeyOpt,       buildConfigOpt,
                       scenarioOpt,    imagesOpt,      onceOpt});
    // parse, unlike process, neither prints errors nor exits, so the caller decides what to do
    // with the text. It also leaves --help to be handled by hand.
    if (!parser.parse(arguments)) return parser.errorText();
    // Looked up by name because the object returned by addHelpOption is not kept. showHelp ends
    // the process and does not return.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    // All input comes through named options, so a stray word such as "day.json" without --scenario
    // is reported, not silently dropped.
    if (!parser.positionalArguments().isEmpty()) {
        return QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
    }

    // Has to run before the options below so that they win: with "port" 8000 in the file and
    // --port 9000, the result is 9000.
    if (parser.isSet(settingsFile)) {
        if (auto error = readFile(parser.value(settingsFile))) return error;
    }
    if (parser.isSet(portOpt)) {
        // The range makes the cast to quint16 lossless, and 0 is allowed because it asks for a
        // free port.
        const auto value = parseInt(parser.value(portOpt), 0, 65535);
        if (!value) return QStringLiteral("bad --port");
        port = static_cast<quint16>(*value);
    }
    // Goes by whether the option was given, not by its text: "--user=" sets an empty name, while
    // leaving it out keeps the earlier value.
    const auto take = [&parser](const QCommandLineOption& option, QString& target) {
        if (parser.isSet(option)) target = parser.value(option);
    };
    take(publicUrlOpt, publicUrl);
    take(amqpHostOpt, amqpHost);
    take(amqpPortOpt, amqpPort);
    take(amqpUserOpt, amqpUser);
    take(amqpPasswordOpt, amqpPassword);
    take(amqpVhostOpt, amqpVhost);
    // Can only switch publishing off; without the option the value from the file or the default
    // stands.
    if (parser.isSet(noAmqpOpt)) amqpEnabled = false;
    take(userOpt, username);
    take(passwordOpt, password);
    if (parser.isSet(tokenLifetimeOpt)) {
        // The upper limit is 365 days, or 31536000 seconds, which fits an int.
        const auto value = parseInt(parser.value(tokenLifetimeOpt), 1, 365 * 24 * 3600);
        if (!value) return QStringLiteral("bad --token-lifetime");
        tokenLifetimeSeconds = *value;
    }
    take(codeOpt, code);
    take(posTerminalOpt, posTerminalId);
    take(componentOpt, componentName);
    if (parser.isSet(sessionTimeoutOpt)) {
        const auto value = parseInt(parser.value(sessionTimeoutOpt), 1, 100000);
        if (!value) return QStringLiteral("bad --session-timeout");
        sessionTimeoutMinutes = *value;
    }
    take(settingsPinOpt, settingsPin);
    take(configIdOpt, configId);
    take(apiKeyOpt, apiKey);
    // These three paths are kept as typed, unlike those in the settings file, which readFile makes
    // absolute.
    take(buildConfigOpt, buildConfigFile);
    take(scenarioOpt, scenarioFile);
    take(imagesOpt, imagesDir);
    // Likewise one-way: a "once" set to true in the file cannot be undone from the command line.
    if (parser.isSet(onceOpt)) once = true;
    // Repeated because options may have replaced values that passed in readFile, and because
    // without a settings file this is the first check: --component "a b" is caught here.
    return validate(*this);
}

}  // namespace vitrel::tools::possim
