#pragma once
// The build variant's settings: backend addresses, service-account credentials, the component
// name and the folders the process works in. Registered first, looked up by every module that
// needs one of these values.

#include <filesystem>
#include <string>
#include <vector>

namespace vitrel::app::config {

class Config {
public:
    virtual ~Config() = default;

    std::string authBaseUrl;
    std::string payloadsBaseUrl;
    std::string terminalsBaseUrl;
    std::string serviceAccountUsername;
    std::string serviceAccountPassword;  ///< secret: never logged
    std::string sentryDsn;               ///< secret: never logged; empty disables reporting
    std::string defaultSettingsPin;      ///< secret: never logged
    std::string figmaApiBaseUrl;
    std::string figmaToken;  ///< secret: never logged
    std::string debugConfigUrl;
    std::string debugConfigSecret;  ///< secret: never logged
    std::string devServerUrl;
    /// PEM file of private certificate authorities trusted, besides the system's, for a broker
    /// reached over TLS; empty: the system's trust store only.
    std::string brokerCaFile;
    /// Component name of the display in task paths and payloads.
    std::string componentName = "vitrel-app";

    /// Where preferences.json, app_logs.txt, fonts and debug.txt live.
    std::filesystem::path dataDir;
    /// The brand bundle: build_config.json, translate.txt, build_assets.json, images, fonts.
    std::filesystem::path assetsDir;
    /// Mirror every log line to standard error.
    bool logToStderr = false;
    /// The monitor of the full-screen window: a monitor name or index; empty: the default rule
    /// (the only monitor, else the first that is not the primary one).
    std::string screen;

    /// Reads the keys of a --config JSON file over the current values. Unknown keys are
    /// ignored with a line in settingsWarnings; a key of the wrong type, a file that cannot be
    /// read (the reason named) or that is not JSON (line and column named) throws
    /// std::runtime_error.
    void applyFile(const std::filesystem::path& file);
    /// What applyFile found doubtful (unknown keys), one line each, for standard error and log.
    std::vector<std::string> settingsWarnings;

    /// The names of the settings that are set, for a start-up line; secrets only as "set".
    std::string describe() const;
};

/// The product build: the values compiled in from the build settings.
class ConfigProduct : public Config {
public:
    ConfigProduct();
};

}  // namespace vitrel::app::config
