#pragma once
// Knows which of the brand's asset files exist, so that screens draw their built-in fallback when
// a configured file is missing, and starts the font loader. Asset paths read "assets/<path>" and
// are resolved under the assets folder; "build_assets.json" there maps names to such paths.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/events/ToolsEventBus.h"

namespace vitrel::app::services {

class ServiceAssets {
public:
    /// assetsFolder is the brand bundle; documentsFolder holds the downloaded fonts.
    ServiceAssets(std::filesystem::path assetsFolder, std::filesystem::path documentsFolder);
    ~ServiceAssets();

    /// Once: loads the aliases and checks their files, checks the preloader picture, starts the
    /// font loader (not awaited) and subscribes to design updates. Never throws.
    QCoro::Task<> init();
    bool isInitialised() const { return m_initialised; }

    /// The existence entry of the argument, else of the path its alias names; false otherwise.
    bool isAssetExists(const std::string& nameOrPath) const;
    /// Cancels the design-update subscription.
    void onDispose();

    /// Reads an asset, recording whether it exists. A path that leaves the assets folder
    /// counts as missing.
    std::optional<QByteArray> _loadAsset(const std::string& path);
    /// The file of an asset path; none when the path leaves the assets folder.
    std::optional<std::filesystem::path> resolve(const std::string& path) const;

    const std::map<std::string, bool>& existence() const { return m_exists; }
    const std::map<std::string, std::string>& aliases() const { return m_aliases; }

    /// The preset's promotional placeholder picture ("assets/<preset>/image_promo.png").
    static std::string designedAssetImagePromo();

private:
    void _loadAssets();

    std::filesystem::path m_assetsFolder;
    std::filesystem::path m_documentsFolder;
    std::map<std::string, bool> m_exists;
    std::map<std::string, std::string> m_aliases;
    bool m_initialised = false;
    support::events::EventSubscription m_designSubscription;
};

}  // namespace vitrel::app::services
