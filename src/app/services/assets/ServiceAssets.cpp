/*
 * Finds out which bundled asset files can be read and answers later questions from that record.
 * init() reads the alias list, tries each listed file and the preloader picture, then starts font
 * loading without waiting for it. The bytes read on the way are dropped; what stays is m_aliases
 * and the result per path in m_exists. Failures in the alias list or the fonts are logged and
 * reported, and do not stop init().
 */
#include "app/services/assets/ServiceAssets.h"

#include <QFile>

#include "app/branding/design/BuildConfig.h"
#include "app/branding/design/EventDesignUpdate.h"
#include "app/branding/design/MirvelTools.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/fonts/FontsLoader.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/Json.h"
#include "support/format/OutsideJson.h"
#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/reporting/ErrorReporter.h"

namespace vitrel::app::services {

using support::format::Json;
using support::registry::ServiceRegistry;
namespace logging = support::logging;
namespace fs = std::filesystem;

namespace {

// Does nothing when no ErrorReporter is registered, so callers log the error themselves first.
void report(const std::exception& error) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::reporting::ErrorReporter>())
        registry.get<support::reporting::ErrorReporter>()->reportException(
            error, branding::mirvel::stackTrace());
}

// The font loader runs on its own; its failure is logged and reported like any unawaited error.
QCoro::Task<> runFontsLoader(std::shared_ptr<branding::FontsLoader> loader,
                             branding::BuildConfig config) {
    // Nobody awaits this task, so an exception must be dealt with here. The loader is held by
    // value, which keeps it alive until the loading ends.
    try {
        co_await loader->loadFonts(std::move(config));
    } catch (const std::exception& error) {
        logging::logE("Failed load fonts", error.what());
        report(error);
    }
}

}  // namespace

ServiceAssets::ServiceAssets(fs::path assetsFolder, fs::path documentsFolder)
    : m_assetsFolder(std::move(assetsFolder)), m_documentsFolder(std::move(documentsFolder)) {}

ServiceAssets::~ServiceAssets() {
    onDispose();
}

// Maps an asset path into the assets folder: "assets/images/a.png" and "images/a.png" give the
// same file. Empty paths and paths that could lead out of the folder give nullopt.
std::optional<fs::path> ServiceAssets::resolve(const std::string& path) const {
    constexpr std::string_view prefix = "assets/";
    const std::string_view rest = std::string_view(path).starts_with(prefix)
                                      ? std::string_view(path).substr(prefix.size())
                                      : path;
    const fs::path relative = support::format::pathFromUtf8(rest);
    // Joining an absolute path with "/" would replace the assets folder instead of extending it.
    if (rest.empty() || relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    // Any ".." part is refused, even one that would stay inside, such as "a/../b.png".
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    return m_assetsFolder / relative;
}

std::optional<QByteArray> ServiceAssets::_loadAsset(const std::string& path) {
    logging::logI("Попытка загрузить файл: " + path);
    const auto file = resolve(path);
    QFile in(file ? support::format::pathToQString(*file) : QString());
    if (file && in.open(QIODevice::ReadOnly)) {
        QByteArray bytes = in.readAll();
        // Keyed by the path as the caller wrote it, not the resolved file, so a lookup must use
        // the same spelling.
        m_exists[path] = true;
        logging::logI("Файл " + path + " успешно загружен");
        return bytes;
    }
    m_exists[path] = false;
    logging::logI("Ошибка при загрузке файла: " + path + ". Файл не существует или недоступен.");
    return std::nullopt;
}

void ServiceAssets::_loadAssets() {
    try {
        QFile in(support::format::pathToQString(m_assetsFolder / "build_assets.json"));
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("build_assets.json cannot be read: " +
                                     in.errorString().toStdString());
        const QByteArray text = in.readAll();
        // A blank file counts as no aliases to read rather than as an error.
        if (!text.trimmed().isEmpty()) {
            Json json;
            json =
                support::format::parseOutsideJson(std::string_view(text.constData(), text.size()));
            if (!json.is_object())
                throw support::format::JsonFormatError("build_assets.json is not an object");
            // Filled aside and moved in only when every entry is a text, so a bad entry leaves
            // m_aliases as it was. The exception also skips the loading loop below.
            std::map<std::string, std::string> aliases;
            for (const auto& [name, value] : json.items()) {
                if (!value.is_string()) throw support::format::JsonFormatError(name, "not a text");
                aliases[name] = value.get<std::string>();
            }
            m_aliases = std::move(aliases);
        }
        for (const auto& [name, path] : m_aliases) _loadAsset(path);
    } catch (const std::exception& error) {
        logging::logE("Failed load assets", error.what());
        report(error);
    }
}

QCoro::Task<> ServiceAssets::init() {
    if (m_initialised) {
        logging::logT("Skip - already init");
        co_return;
    }
    // Set before the work starts, so a second call returns at once and a failed load is not
    // retried.
    m_initialised = true;
    _loadAssets();

    auto& registry = ServiceRegistry::instance();
    branding::BuildConfig config;
    if (registry.isRegistered<branding::ServiceMirvelBuildConfig>())
        config = registry.get<branding::ServiceMirvelBuildConfig>()->getBuildConfig();

    const std::string preloader =
        config.generalConfig.designConfig.text("preloader_file").value_or("");
    // Keeps what follows the last slash: "x/y/logo.gif" gives "logo.gif", a name without a slash
    // stays whole, and one ending in a slash gives an empty name, which is skipped.
    const std::string name =
        preloader.substr(preloader.rfind('/') == std::string::npos ? 0 : preloader.rfind('/') + 1);
    if (!name.empty()) _loadAsset("assets/images/" + name);

    // Not awaited, so init() can complete before the fonts are ready.
    runFontsLoader(std::make_shared<branding::FontsLoader>(m_assetsFolder, m_documentsFolder),
                   std::move(config));

    if (registry.isRegistered<support::events::ToolsEventBus>() && !m_designSubscription) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_designSubscription =
            bus->listen<branding::EventDesignUpdate>([](const branding::EventDesignUpdate&) {});
    }
}

// Tries the text as a path first, then as an alias name. A file that was never tried counts as
// missing even if it is on disk.
bool ServiceAssets::isAssetExists(const std::string& nameOrPath) const {
    if (const auto it = m_exists.find(nameOrPath); it != m_exists.end()) return it->second;
    if (const auto alias = m_aliases.find(nameOrPath); alias != m_aliases.end()) {
        if (const auto it = m_exists.find(alias->second); it != m_exists.end()) return it->second;
    }
    return false;
}

// Also called by the destructor; a repeated call has no effect.
void ServiceAssets::onDispose() {
    m_designSubscription.reset();
}

// Only the type of the active design matters here; its values are not read.
std::string ServiceAssets::designedAssetImagePromo() {
    return branding::configSwitch(
        [](const branding::DesignConfigBasic&) {
            return std::string("assets/basic/image_promo.png");
        },
        [](const branding::DesignConfigClassic&) {
            return std::string("assets/classic/image_promo.png");
        },
        [](const branding::DesignConfigModern&) {
            return std::string("assets/modern/image_promo.png");
        });
}

}  // namespace vitrel::app::services
