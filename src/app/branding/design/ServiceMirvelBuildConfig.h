#pragma once
// Owner of the brand's build configuration. It loads the configuration at start-up from the
// asset "build_config.json" (or, when the debug source is switched on, from the configuration
// backend), keeps it, and hands every new configuration to the design service.
//
// Until a configuration is loaded, getBuildConfig() answers a configuration with all defaults,
// so readers (translations, assets, design) never fail.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/branding/design/BuildConfig.h"

namespace vitrel::support::rest {
class HttpClient;
}

namespace vitrel::app::branding {

class ServiceMirvelBuildConfig {
public:
    /// Preferences keys of the debug source, written and read by the debug screen.
    static constexpr const char* keyDebugUrl = "ServiceMirvelAdapter.keyDebugUrl";
    static constexpr const char* keyDebugSecret = "ServiceMirvelAdapter.keyDebugSecret";
    /// The asset file name under the assets folder.
    static constexpr const char* assetFileName = "build_config.json";

    /// Hands the raw configuration document of the debug source and the debug host to the font
    /// loader; installed by whoever owns font loading.
    using FontsDownloader = std::function<QCoro::Task<>(QByteArray document, std::string host)>;

    /// Requests of the debug source go through `http` (a client with compact log lines and the
    /// default time limits when none is given).
    explicit ServiceMirvelBuildConfig(std::filesystem::path assetsFolder = {},
                                      std::shared_ptr<support::rest::HttpClient> http = {});

    void setAssetsFolder(std::filesystem::path folder) { m_assetsFolder = std::move(folder); }
    const std::filesystem::path& assetsFolder() const { return m_assetsFolder; }

    /// Loads the configuration from the source selected by useDebugUrl().
    QCoro::Task<> init();
    /// Reads the asset; true when it was loaded and made current. Never throws.
    QCoro::Task<bool> initFromFile();
    /// Loads from the debug source; on any failure makes debugConfig() current. Never throws.
    QCoro::Task<> initDev();
    /// Fetch, make current, then set up the fonts of the debug source. Throws on failure.
    QCoro::Task<> _initFromBackEnd();
    /// One GET of the configuration document ("http://" upgraded to "https://") with the
    /// "Authorization" header set to the secret. Throws on a failed request or a bad document.
    QCoro::Task<BuildConfig> fetchFromBackEnd(std::string secret, std::string url);
    /// Font step of the debug source: fetches the document again and hands it to the installed
    /// FontsDownloader; does nothing while none is installed.
    QCoro::Task<> setupFonts(std::string secret, std::string url);
    void setFontsDownloader(FontsDownloader downloader) {
        m_fontsDownloader = std::move(downloader);
    }

    /// The current configuration; all defaults while none has been loaded.
    const BuildConfig& getBuildConfig() const;
    bool hasBuildConfig() const { return m_buildConfig.has_value(); }
    /// Makes the configuration current and rebuilds the design (ServiceMirvelDesign of the
    /// registry) before it returns. When the rebuild throws, the previous configuration is kept
    /// and the error reaches the caller. Posts no event.
    void setBuildConfig(BuildConfig config);

    /// The fixed fallback of the debug source.
    static BuildConfig debugConfig();

    // Process-wide settings of the debug source, in memory only.
    static bool useDebugUrl();
    static void setUseDebugUrl(bool on);
    static const std::string& debugUrl();
    static void setDebugUrl(std::string url);
    /// The "Authorization" value ("Api-Key <key>"); never logged.
    static const std::string& debugSecret();
    static void setDebugSecret(std::string secret);
    /// Sets the built-in values (build settings) and makes them current.
    static void setBuiltInDebugSource(std::string url, std::string secret,
                                      std::string devServerUrl);
    /// Back to the built-in URL and secret, debug source off.
    static void restoreBuiltInDebugSource();
    /// The development server's base URL used by debugConfig() (ends with "/").
    static const std::string& devServerUrl();

private:
    std::filesystem::path m_assetsFolder;
    std::optional<BuildConfig> m_buildConfig;
    FontsDownloader m_fontsDownloader;
    std::shared_ptr<support::rest::HttpClient> m_http;
};

}  // namespace vitrel::app::branding
