/*
 * Maps the configured preloader file to a drawing kind and asset path, in one stateless function
 * that asks its caller whether the asset exists.
 */
#include "ui/widgets/PreloaderChoice.h"

#include <QString>

namespace vitrel::ui::widgets {

PreloaderChoice PreloaderChoice::choose(const std::optional<std::string>& preloaderFile,
                                        const AssetExists& exists) {
    if (!preloaderFile || preloaderFile->empty()) return {};
    const auto slash = preloaderFile->rfind('/');
    const std::string name =
        slash == std::string::npos ? *preloaderFile : preloaderFile->substr(slash + 1);
    // The name keeps its case here, only the ending test ignores it: "brand/Loader.PNG" gives
    // "assets/images/Loader.PNG" and Raster.
    const std::string asset = "assets/images/" + name;
    const QString lower = QString::fromStdString(name).toLower();
    Kind found = Kind::Dots;
    if (lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg")))
        found = Kind::Raster;
    else if (lower.endsWith(QLatin1String(".svg")))
        found = Kind::Svg;
    else
        return {};
    // An empty callback counts as a missing asset.
    if (!exists || !exists(asset)) return PreloaderChoice{Kind::Nothing, {}};
    return PreloaderChoice{found, asset};
}

}  // namespace vitrel::ui::widgets
