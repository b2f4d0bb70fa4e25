/*
 * Gives the settings their built-in values, lays a JSON settings file over them and describes the
 * result in one line of text. The constructor copies the build constants; applyFile then replaces
 * just the values that the file names. A file that cannot be used, or a value of the wrong type,
 * throws std::runtime_error, while an unknown key merely adds a warning. describe reports the
 * state at the moment of the call, so it belongs after the files have been applied.
 */
#include "app/config/Config.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "BuildSettings.h"
#include "support/format/Json.h"
#include "support/format/OutsideJson.h"
#include "support/format/PathText.h"

namespace vitrel::app::config {

using vitrel::support::format::Json;

namespace {

QString pathText(const std::filesystem::path& path) {
    return support::format::pathToQString(path);
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of non-ASCII text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// componentName and screen get no value from the build constants here; applyFile can set them.
ConfigProduct::ConfigProduct() {
    authBaseUrl = build::kAuthBaseUrl;
    payloadsBaseUrl = build::kPayloadsBaseUrl;
    terminalsBaseUrl = build::kTerminalsBaseUrl;
    serviceAccountUsername = build::kServiceAccountUsername;
    serviceAccountPassword = build::kServiceAccountPassword;
    sentryDsn = build::kSentryDsn;
    defaultSettingsPin = build::kDefaultSettingsPin;
    figmaApiBaseUrl = build::kFigmaApiBaseUrl;
    figmaToken = build::kFigmaToken;
    debugConfigUrl = build::kDebugConfigUrl;
    debugConfigSecret = build::kDebugConfigSecret;
    devServerUrl = build::kDevServerUrl;
    brokerCaFile = build::kBrokerCaFile;
}

// Can be applied on top of earlier values: a key in this file wins, and an absent one leaves the
// current value alone. Values are stored one by one, so when a later key has the wrong type, those
// before it have already changed as the exception leaves.
void Config::applyFile(const std::filesystem::path& file) {
    const QString name = pathText(file);
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
        // The reason in words: no such file, no permission, a folder, ...
        const QString reason = !in.exists()              ? QStringLiteral("no such file")
                               : QFileInfo(name).isDir() ? QStringLiteral("it is a folder")
                                                         : in.errorString();
        throw std::runtime_error("cannot read the settings file " + name.toStdString() + ": " +
                                 reason.toStdString());
    }
    const QByteArray bytes = in.readAll();
    Json doc;
    try {
        doc = support::format::parseOutsideJson(std::string_view(bytes.constData(), bytes.size()));
    } catch (const support::format::JsonFormatError& e) {
        // Rethrown with the file's name, which the parser's own message cannot know since it is
        // given just the bytes.
        throw std::runtime_error("the settings file " + name.toStdString() +
                                 " is not valid JSON: " + e.what());
    }
    if (!doc.is_object())
        throw std::runtime_error("the settings file " + name.toStdString() +
                                 " must hold one JSON object {\"key\": \"value\", ...}");

    // Maps each JSON key to the member it fills. The same table drives the assignment, the check
    // for unknown keys and the spelling hint, so a new text setting needs its row here or it is
    // reported as unknown.
    const std::pair<const char*, std::string*> fields[] = {
        {"authBaseUrl", &authBaseUrl},
        {"payloadsBaseUrl", &payloadsBaseUrl},
        {"terminalsBaseUrl", &terminalsBaseUrl},
        {"serviceAccountUsername", &serviceAccountUsername},
        {"serviceAccountPassword", &serviceAccountPassword},
        {"sentryDsn", &sentryDsn},
        {"defaultSettingsPin", &defaultSettingsPin},
        {"figmaApiBaseUrl", &figmaApiBaseUrl},
        {"figmaToken", &figmaToken},
        {"debugConfigUrl", &debugConfigUrl},
        {"debugConfigSecret", &debugConfigSecret},
        {"devServerUrl", &devServerUrl},
        {"brokerCaFile", &brokerCaFile},
        {"componentName", &componentName},
    };
    for (const auto& [key, target] : fields) {
        auto it = doc.find(key);
        // null means the same as leaving the key out. An empty string is different: it is text and
        // replaces the current value with nothing.
        if (it == doc.end() || it->is_null()) continue;
        if (!it->is_string())
            throw std::runtime_error(std::string("setting \"") + key + "\" must be text");
        *target = it->get<std::string>();
    }
    // A monitor is named or counted: text or a whole number.
    if (auto it = doc.find("screen"); it != doc.end() && !it->is_null()) {
        if (it->is_string()) {
            screen = it->get<std::string>();
        } else if (it->is_number_integer()) {
            // A monitor index is kept as text in the same member as a name: 1 becomes "1". A
            // fraction such as 1.5, or true, is refused below.
            screen = std::to_string(it->get<long long>());
        } else {
            throw std::runtime_error("setting \"screen\" must be a monitor name or index");
        }
    }
    // A misspelt key would silently leave the built-in value in force.
    for (const auto& [key, value] : doc.items()) {
        (void)value;
        // The comparison is exact, including case. "screen" is added by hand because it accepts a
        // number and so is not in the table.
        const bool known = std::any_of(std::begin(fields), std::end(fields),
                                       [&key](const auto& field) { return key == field.first; }) ||
                           key == "screen";
        if (known) continue;
        std::string warning =
            "unknown setting \"" + key + "\" in " + name.toStdString() + " is ignored";
        for (const auto& field : fields) {
            // The hint covers differences in case: "AuthBaseURL" and "authBaseUrl" are equal in
            // lower case, so the second is suggested. A missing letter gives the plain warning
            // without a hint.
            if (lower(key) == lower(field.first))
                warning += std::string(" (did you mean \"") + field.first + "\"?)";
        }
        // Warnings are collected, not thrown, and add to those of files applied before.
        settingsWarnings.push_back(std::move(warning));
    }
}

std::string Config::describe() const {
    // Tells whether a value is present without printing it. A new setting that holds a password or
    // token should go through this helper when added to the text.
    auto secret = [](const std::string& v) { return v.empty() ? "<empty>" : "<set>"; };
    return "auth[" + authBaseUrl + "] payloads[" + payloadsBaseUrl + "] terminals[" +
           terminalsBaseUrl + "] serviceAccountPassword" + secret(serviceAccountPassword) +
           " sentryDsn" + secret(sentryDsn) + " figmaToken" + secret(figmaToken) +
           " debugConfigSecret" + secret(debugConfigSecret) +
           (brokerCaFile.empty() ? std::string() : " brokerCaFile[" + brokerCaFile + "]") +
           " data[" + support::format::pathToUtf8(dataDir) + "] assets[" +
           support::format::pathToUtf8(assetsDir) + "]";
}

}  // namespace vitrel::app::config
