#pragma once
// What the busy indicator draws, decided from the design's "preloader_file": the brand's
// picture from the bundle ("assets/images/<last segment>"), nothing, or the default four dots.

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace vitrel::ui::widgets {

class PreloaderChoice {
public:
    enum class Kind {
        Dots,     ///< the default indicator
        Raster,   ///< a PNG/JPEG picture (the dots when it fails to draw)
        Svg,      ///< an SVG picture
        Nothing,  ///< a named picture that the bundle does not have
    };

    /// Whether the bundle holds an asset ("assets/images/loader.svg").
    using AssetExists = std::function<bool(const std::string& assetPath)>;

    Kind kind = Kind::Dots;
    /// The asset path for Raster and Svg ("assets/images/loader.png").
    std::string assetPath;

    /// ".png"/".jpg" (any case): Raster when it exists, else Nothing; ".svg": Svg when it exists,
    /// else Nothing; any other ending, or no file: Dots.
    static PreloaderChoice choose(const std::optional<std::string>& preloaderFile,
                                  const AssetExists& exists);
};

}  // namespace vitrel::ui::widgets
