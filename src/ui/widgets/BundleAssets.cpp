/*
 * Finds brand pictures through the assets service when it is registered, else through
 * bundleFile(), which maps an asset path into the Config's folder. The registry is asked on each
 * call, so a service registered later is picked up.
 */
#include "ui/widgets/BundleAssets.h"

#include <QFileInfo>
#include <filesystem>

#include "app/config/Config.h"
#include "app/services/assets/ServiceAssets.h"
#include "support/format/PathText.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::widgets {

namespace {

std::optional<std::filesystem::path> bundleFile(const std::string& assetPath) {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (!registry.isRegistered<app::config::Config>()) return std::nullopt;
    std::string relative = assetPath;
    const std::string prefix = "assets/";
    // rfind from position 0 tests for a leading prefix only; "images/assets/a.png" stays whole.
    if (relative.rfind(prefix, 0) == 0) relative = relative.substr(prefix.size());
    // Names come from the brand's configuration: never leave the bundle folder.
    const std::filesystem::path rel = support::format::pathFromUtf8(relative);
    // Joining with `/` would let an absolute path replace assetsDir altogether. Tested after the
    // prefix is cut, as the cut can expose a leading slash.
    if (rel.is_absolute()) return std::nullopt;
    // Compares whole components, so "images/../a.png" is refused while "images/a..b.png" passes.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    return registry.get<app::config::Config>()->assetsDir / rel;
}

}  // namespace

bool BundleAssets::exists(const std::string& assetPath) {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (registry.isRegistered<app::services::ServiceAssets>())
        return registry.get<app::services::ServiceAssets>()->isAssetExists(assetPath);
    const auto file = bundleFile(assetPath);
    // isFile() makes a folder count as absent.
    return file && QFileInfo(support::format::pathToQString(*file)).isFile();
}

QUrl BundleAssets::url(const std::string& assetPath) {
    auto& registry = support::registry::ServiceRegistry::instance();
    // The fallback doesn't check that the file is there, so a URL can come back for an asset
    // exists() denies.
    const auto file = registry.isRegistered<app::services::ServiceAssets>()
                          ? registry.get<app::services::ServiceAssets>()->resolve(assetPath)
                          : bundleFile(assetPath);
    return file ? QUrl::fromLocalFile(support::format::pathToQString(*file)) : QUrl();
}

}  // namespace vitrel::ui::widgets
