#include "app/config/Config.h"

#include <fstream>
#include <stdexcept>

#include "BuildSettings.h"
#include "support/format/Json.h"

namespace vitrel::app::config {

using vitrel::support::format::Json;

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
}

void Config::applyFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the settings file " + file.string());
    Json doc;
    try {
        doc = Json::parse(in);
    } catch (const Json::exception& e) {
        throw std::runtime_error("settings file " + file.string() + " is not JSON: " + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("settings file " + file.string() + " is not an object");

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
        {"componentName", &componentName},
    };
    for (const auto& [key, target] : fields) {
        auto it = doc.find(key);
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
            screen = std::to_string(it->get<long long>());
        } else {
            throw std::runtime_error("setting \"screen\" must be a monitor name or index");
        }
    }
}

std::string Config::describe() const {
    auto secret = [](const std::string& v) { return v.empty() ? "<empty>" : "<set>"; };
    return "auth[" + authBaseUrl + "] payloads[" + payloadsBaseUrl + "] terminals[" +
           terminalsBaseUrl + "] serviceAccountPassword" + secret(serviceAccountPassword) +
           " sentryDsn" + secret(sentryDsn) + " figmaToken" + secret(figmaToken) +
           " debugConfigSecret" + secret(debugConfigSecret) + " data[" + dataDir.string() +
           "] assets[" + assetsDir.string() + "]";
}

}  // namespace vitrel::app::config
