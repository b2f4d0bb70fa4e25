#pragma once
// Pictures of the brand bundle as the designed controls find them. The assets service answers
// when it is registered (it knows which files it checked); otherwise an asset path such as
// "assets/images/loader.png" is looked up in the bundle folder of the Config
// ("<assetsDir>/images/loader.png").

#include <QUrl>
#include <string>

namespace vitrel::ui::widgets {

class BundleAssets {
public:
    /// Whether the bundle holds the asset; false without the assets service and a Config.
    static bool exists(const std::string& assetPath);
    /// A file: URL of the asset; empty without a Config.
    static QUrl url(const std::string& assetPath);
};

}  // namespace vitrel::ui::widgets
