#pragma once
// Everything the simulator is told at start: the addresses it hands out, the secrets it checks
// and the files it plays. Read from an optional JSON settings file, then from the command line,
// which wins.

#include <QString>
#include <QStringList>
#include <optional>

namespace vitrel::tools::possim {

struct SimSettings {
    /// Port of the HTTP server on 127.0.0.1; 0 takes a free one.
    quint16 port = 18080;
    /// Base of the image URLs put into contexts; empty: "http://127.0.0.1:<port>".
    QString publicUrl;

    /// The broker account handed to the display in the connect reply; the POS publisher logs in
    /// with it too.
    QString amqpHost = QStringLiteral("127.0.0.1");
    QString amqpPort = QStringLiteral("5672");
    QString amqpUser = QStringLiteral("guest");
    QString amqpPassword = QStringLiteral("guest");
    QString amqpVhost = QStringLiteral("/");
    /// Off: HTTP only, nothing is published.
    bool amqpEnabled = true;

    /// Service account of the token endpoint.
    QString username = QStringLiteral("vitrel-app");
    QString password = QStringLiteral("vitrel-sim");
    /// Lifetime of an access token.
    int tokenLifetimeSeconds = 300;

    /// The one pairing code that the payloads service knows.
    QString code = QStringLiteral("123456");
    /// The POS terminal and its plug-in component named by the pairing payload.
    QString posTerminalId = QStringLiteral("6b1f4c2e-8d3a-4f5b-9c7e-1a2b3c4d5e6f");
    QString componentName = QStringLiteral("vitrel-pos-plugin");
    /// Terminal configuration of the connect reply.
    int sessionTimeoutMinutes = 240;
    QString settingsPin = QStringLiteral("2580");

    /// Configuration backend of the debug source: "/api/v01/config-app/<configId>/" answers
    /// with the build configuration file when the "Authorization" header is "Api-Key <apiKey>".
    QString configId = QStringLiteral("3f1c2a9e-7b4d-4c1e-9a5f-2d8e6b0c4a71");
    QString apiKey = QStringLiteral("possim01.0123456789abcdef0123456789abcdef");
    QString buildConfigFile;

    QString scenarioFile;
    /// Folder of the image server; the scenario's pictures are drawn into it at start.
    QString imagesDir;
    /// Plays the scenario once instead of in a loop.
    bool once = false;

    /// Parses the program's arguments (argv[0] first). On a bad argument or file the error text
    /// is returned and the settings are left as far as they were read.
    std::optional<QString> parse(const QStringList& arguments);
    /// Reads a JSON settings object; keys as the long option names in camel case
    /// ("amqpHost", "tokenLifetimeSeconds", ...).
    std::optional<QString> readFile(const QString& path);
    /// The base of image URLs once the port is known.
    QString imagesBaseUrl(quint16 actualPort) const;
};

}  // namespace vitrel::tools::possim
