/*
 * Loads the brand configuration, keeps the current one and triggers a design rebuild whenever it
 * is replaced. init() picks the asset file or the debug source; both paths parse JSON, build a
 * BuildConfig and end in setBuildConfig, which undoes the change if the rebuild throws. The debug
 * path makes two authorised requests, one for the configuration and one for the fonts, and falls
 * back to debugConfig() on failure. The debug settings live in one process-wide object, so they
 * are shared by all instances and should be set before init() runs.
 */
#include "app/branding/design/ServiceMirvelBuildConfig.h"

#include <QUrl>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/branding/design/AppBuilderException.h"
#include "app/branding/design/MirvelTools.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/format/OutsideJson.h"
#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/DownloadLimits.h"
#include "support/rest/HttpClientBuilder.h"
#include "support/rest/HttpError.h"
#include "support/rest/Masking.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::format::JsonFormatError;
using support::logging::Level;

namespace {

// The builtIn fields keep the values to return to, while url and secret are the ones in use. The
// setters for the URL and the secret change only the latter pair.
struct DebugSource {
    bool useDebugUrl = false;
    std::string builtInUrl;
    std::string builtInSecret;
    std::string devServerUrl = "/";
    std::string url;
    std::string secret;
};

// Built on the first call and then shared. debugUrl(), debugSecret() and devServerUrl() return
// references into this object, so a later setter changes what a held reference shows.
DebugSource& debugSource() {
    static DebugSource source;
    return source;
}

void info(const std::string& message, std::optional<std::string> error = std::nullopt) {
    support::logging::log(Level::Info, message, std::move(error));
}

// Needs a non-null pointer, since rethrowing a null one is undefined; callers pass what they
// caught. An AppBuilderException with message "A" and error "B" gives "A: B".
std::string errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const AppBuilderException& e) {
        return e.message() + ": " + e.error();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// A trace "f\ng" gives "f", and a trace without a line break is returned whole. Other exception
// types, and an empty trace, end at the fallback.
std::string firstStackLine(std::exception_ptr error, const std::string& fallback) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const AppBuilderException& e) {
        if (!e.stackTrace().empty()) return e.stackTrace().substr(0, e.stackTrace().find('\n'));
    } catch (...) {
    }
    return fallback;
}

// The configuration address as it is asked for. The secret travels only over https: an http
// address (its scheme in any letter case) is asked for over https, with only the scheme
// changed (an "http://" inside the query stays as it is); any other address is refused before
// anything is sent.
QUrl secureDocumentUrl(const std::string& url) {
    QUrl address(QString::fromStdString(url));
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        address.setScheme(QStringLiteral("https"));
    // One test covers every refused scheme: an ftp address, or one with no scheme, was not
    // rewritten above and so fails the comparison with "https". The host test refuses an address
    // that names no server.
    if (!address.isValid() || address.scheme() != QLatin1String("https") ||
        address.host().isEmpty())
        throw std::runtime_error("the configuration address is not an http or https address");
    return address;
}

// One authorised GET of the configuration document over https; the client follows redirects
// only within the origin, so the key never travels to another host or back to plain http.
QCoro::Task<QByteArray> getDocument(std::shared_ptr<support::rest::HttpClient> http,
                                    std::string secret, std::string url) {
    // The address is checked before the header is built, so a refused address throws without a
    // request being made.
    const QUrl secure = secureDocumentUrl(url);
    support::rest::HttpHeaders headers;
    headers.set("Authorization", std::move(secret));
    try {
        auto response = co_await http->download(secure, std::move(headers),
                                                support::rest::limits::kConfigurationBytes);
        co_return std::move(response.body);
    } catch (const support::rest::HttpError& error) {
        // A response means the server answered with an error status, and only the number goes into
        // the message. Without one the request itself failed, and the client's own text is used.
        if (error.response())
            throw std::runtime_error("request failed with status " +
                                     std::to_string(error.response()->statusCode));
        throw std::runtime_error(std::string("request failed: ") + error.what());
    }
}

}  // namespace

// A null client is replaced here, so the request methods use m_http without checking it.
ServiceMirvelBuildConfig::ServiceMirvelBuildConfig(std::filesystem::path assetsFolder,
                                                   std::shared_ptr<support::rest::HttpClient> http)
    : m_assetsFolder(std::move(assetsFolder)),
      m_http(http ? std::move(http)
                  : support::rest::HttpClientBuilder::instanceClient(
                        {}, {}, support::rest::LogMode::Compact)) {}

// The reference follows the state at the time of the call. One taken before the first load points
// at the static default and will not show the configuration loaded later, so call again after a
// change and do not store it.
const BuildConfig& ServiceMirvelBuildConfig::getBuildConfig() const {
    static const BuildConfig unset;
    return m_buildConfig ? *m_buildConfig : unset;
}

// The new value must be in place before the design is told, because the rebuild reads it back
// through getBuildConfig() of the registered service. With no design service registered, the value
// is just stored.
void ServiceMirvelBuildConfig::setBuildConfig(BuildConfig config) {
    std::optional<BuildConfig> previous = std::move(m_buildConfig);
    m_buildConfig = std::move(config);
    try {
        auto& registry = support::registry::ServiceRegistry::instance();
        if (registry.isRegistered<ServiceMirvelDesign>())
            registry.get<ServiceMirvelDesign>()->onBuildConfigUpdate();
    } catch (...) {
        // Puts back the earlier state, including "nothing loaded", so hasBuildConfig() answers as
        // before the call.
        m_buildConfig = std::move(previous);
        throw;
    }
}

QCoro::Task<> ServiceMirvelBuildConfig::init() {
    info("[ServiceMirvelBuildConfig.init] вызван");
    if (useDebugUrl()) {
        co_await initDev();
        co_return;
    }
    info("[ServiceMirvelBuildConfig.init] релизный режим");
    // The result is dropped on purpose of the flow: a missing or broken asset does not make init()
    // fail, and the configuration stays what it was before, all defaults at first start.
    co_await initFromFile();
}

QCoro::Task<bool> ServiceMirvelBuildConfig::initFromFile() {
    info("[ServiceMirvelBuildConfig.initFromFile] вызван");
    try {
        // With an empty assets folder the path is just the file name, which is looked up in the
        // working directory.
        const auto path = m_assetsFolder / assetFileName;
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw std::runtime_error("cannot read asset " + support::format::pathToUtf8(path));
        std::ostringstream text;
        text << file.rdbuf();
        info("[ServiceMirvelBuildConfig.initFromFile] текст файла[" + text.str() + "]");
        Json json;
        try {
            json = support::format::parseOutsideJson(text.str());
        } catch (const JsonFormatError& e) {
            throw JsonFormatError(std::string("build configuration is not JSON: ") + e.what());
        }
        // Inside the try, so a design rebuild that throws also ends in false, with the previous
        // configuration restored by setBuildConfig.
        setBuildConfig(BuildConfig::fromJson(json));
        info("[ServiceMirvelBuildConfig.initFromFile] завершен");
        co_return true;
    } catch (...) {
        info("[ServiceMirvelBuildConfig.initFromFile] Ошибка", errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<> ServiceMirvelBuildConfig::initDev() {
    info("[ServiceMirvelBuildConfig.initDev] вызван");
    // Holds the error past the end of the handler, so the fallback below runs outside it and can
    // still log the cause.
    std::exception_ptr failure;
    try {
        co_await _initFromBackEnd();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    info("[ServiceMirvelBuildConfig.initDev] Ошибка загрузки, подстановка тестового конфига (in " +
             firstStackLine(failure, mirvel::stackTrace()) + ")",
         errorText(failure));
    try {
        // This also runs when only the font step failed. The fetched configuration was already
        // current by then and is replaced by the fallback.
        setBuildConfig(debugConfig());
    } catch (...) {
        info("[ServiceMirvelBuildConfig.initDev] Ошибка", errorText(std::current_exception()));
    }
}

// The configuration becomes current before the fonts are requested. The secret and URL are read
// again for the second request, so a setting changed during the first one takes effect there.
QCoro::Task<> ServiceMirvelBuildConfig::_initFromBackEnd() {
    info("[ServiceMirvelBuildConfig._initFromBackEnd] вызван");
    setBuildConfig(co_await fetchFromBackEnd(debugSecret(), debugUrl()));
    info("[ServiceMirvelBuildConfig._initFromBackEnd] Загрузка шрифтов");
    co_await setupFonts(debugSecret(), debugUrl());
    info("[ServiceMirvelBuildConfig._initFromBackEnd] завершен");
}

QCoro::Task<BuildConfig> ServiceMirvelBuildConfig::fetchFromBackEnd(std::string secret,
                                                                    std::string url) {
    info("[ServiceMirvelBuildConfig.fetchFromBackEnd] вызван");
    const QByteArray body = co_await getDocument(m_http, std::move(secret), std::move(url));
    const std::string text = QString::fromUtf8(body).toStdString();
    // Only the logged copy is masked; the parser below gets the full text.
    info("[ServiceMirvelBuildConfig.fetchFromBackEnd] ответ[" + support::rest::Masking::text(text) +
         "]");
    Json json;
    try {
        json = support::format::parseOutsideJson(text);
    } catch (const JsonFormatError& e) {
        // Rethrown as the same type with a prefix, so a caller can still tell a malformed document
        // from a failed request.
        throw JsonFormatError(std::string("build configuration is not JSON: ") + e.what());
    }
    co_return BuildConfig::fromJson(json);
}

QCoro::Task<> ServiceMirvelBuildConfig::setupFonts(std::string secret, std::string url) {
    // The font loader installs the downloader; without it there is nothing to register.
    if (!m_fontsDownloader) co_return;
    // A copy, because setFontsDownloader could replace the member while this coroutine is
    // suspended, and the function being awaited has to stay alive.
    auto downloader = m_fontsDownloader;
    const QByteArray document = co_await getDocument(m_http, std::move(secret), std::move(url));
    const std::string host = QUrl(QString::fromStdString(debugUrl())).host().toStdString();
    co_await downloader(document, host);
}

// Builds the same content on each call except for the server URL, which follows devServerUrl(). It
// needs neither network nor file, which is why it can serve after a failed load.
BuildConfig ServiceMirvelBuildConfig::debugConfig() {
    BuildConfig config;
    config.generalConfig.deepLinkSchema = "mirvel://";
    config.generalConfig.designConfig = DesignConfig::fromJson(Json{{"code_type", "qr"}});
    Localization localization;
    localization.serverUrl = devServerUrl();
    Brand alpha;
    alpha.name = "alpha";
    localization.brands.push_back(std::move(alpha));
    config.localizations.push_back(std::move(localization));
    return config;
}

bool ServiceMirvelBuildConfig::useDebugUrl() {
    return debugSource().useDebugUrl;
}
void ServiceMirvelBuildConfig::setUseDebugUrl(bool on) {
    debugSource().useDebugUrl = on;
}
const std::string& ServiceMirvelBuildConfig::debugUrl() {
    return debugSource().url;
}
void ServiceMirvelBuildConfig::setDebugUrl(std::string url) {
    debugSource().url = std::move(url);
}
const std::string& ServiceMirvelBuildConfig::debugSecret() {
    return debugSource().secret;
}
void ServiceMirvelBuildConfig::setDebugSecret(std::string secret) {
    debugSource().secret = std::move(secret);
}
const std::string& ServiceMirvelBuildConfig::devServerUrl() {
    return debugSource().devServerUrl;
}

// Also overwrites the URL and secret in use, so stored user values have to be applied after this
// call. The on/off switch is left alone.
void ServiceMirvelBuildConfig::setBuiltInDebugSource(std::string url, std::string secret,
                                                     std::string devServerUrl) {
    auto& source = debugSource();
    source.builtInUrl = std::move(url);
    source.builtInSecret = std::move(secret);
    // "dev" becomes "dev/" and "dev/" stays as it is. An empty argument becomes "/", the same as
    // the initial value.
    if (!devServerUrl.ends_with('/')) devServerUrl += '/';
    source.devServerUrl = std::move(devServerUrl);
    source.url = source.builtInUrl;
    source.secret = source.builtInSecret;
}

// devServerUrl is not touched, as it has no separate value in use that could differ from the
// built-in one.
void ServiceMirvelBuildConfig::restoreBuiltInDebugSource() {
    auto& source = debugSource();
    source.url = source.builtInUrl;
    source.secret = source.builtInSecret;
    source.useDebugUrl = false;
}

}  // namespace vitrel::app::branding
