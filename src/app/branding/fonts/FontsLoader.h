#pragma once
// Makes the font families named by the brand's text styles available to the text renderer at
// run time. A family is taken from the first source that has it: the fonts the application
// declares in "FontManifest.json" (nothing to do), the font files under the assets' "fonts/"
// folder (every weight and style of the family), or a font file directly in the documents
// folder (where download() saves the font files that the debug source links to).
//
// Qt 6.4 cannot set the axes of a variable font: applyAxes maps "wght" to the weight and "wdth"
// to the stretch of a QFont, which selects the nearest named instance.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/format/Json.h"

class QFont;

namespace vitrel::app::branding {

class BuildConfig;

/// Font data that the text renderer cannot read.
class FontLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FontsLoader {
public:
    /// assetsFolder holds "fonts/" and "FontManifest.json"; documentsFolder the downloaded fonts.
    FontsLoader(std::filesystem::path assetsFolder, std::filesystem::path documentsFolder);

    /// Collects the families of the configuration's design sections and registers each one.
    /// A family without a source is skipped after a warning; a font file that cannot be read is
    /// logged and skipped. Throws JsonFormatError on an unreadable font manifest.
    QCoro::Task<> loadFonts(BuildConfig config);
    /// Debug source: downloads every font file linked from the configuration document over
    /// https (relative links from `host`, absolute "http://" links upgraded) into the documents
    /// folder, each file replaced whole or not at all. Throws AppBuilderException on a bad
    /// document or a failed download.
    QCoro::Task<> download(QByteArray document, std::string host);
    /// The link with a leading "http://" (any letter case) made "https://".
    static std::string secureLink(const std::string& link);

    /// Adds every "font_family" text found in the object (objects walked, lists not) that is not
    /// in the list yet.
    static void extractFontFamilies(std::vector<std::string>& list,
                                    const support::format::Json& object);
    /// The families of the general design, then of each localization and its brands.
    static std::vector<std::string> collectFamilies(const BuildConfig& config);

    /// "assets/fonts/<file>" for every file of the assets' fonts folder, sorted by name.
    std::vector<std::string> assetList() const;
    /// The file names (without "assets/fonts/") of the family's assets: every file named the
    /// family followed by "-", "_", "." or a blank (one per weight and style); when there is
    /// none, the first file whose name begins with the family.
    static std::vector<std::string> familyAssets(const std::vector<std::string>& assets,
                                                 const std::string& family);
    /// The "family" texts of "FontManifest.json"; empty when the file is absent.
    std::vector<std::string> fontManifest() const;
    /// File names directly in the documents folder whose second "."-part is "ttf" or "otf".
    std::vector<std::string> localFonts() const;
    /// The file name's second "."-part is "ttf" or "otf".
    static bool isFontFileName(const std::string& name);

    /// Registers the data; when the font's own family differs from `family`, `family` is made a
    /// substitute for it, so styles naming `family` use it. Answers the font's own families.
    /// Throws FontLoadError when the data is no font.
    static QStringList registerFont(const QByteArray& data, const std::string& family);

    /// The "wght" axis as the weight (1..1000), the "wdth" axis as the stretch (1..4000 %).
    static void applyAxes(QFont& font, std::optional<double> wght, std::optional<double> wdth);

private:
    std::filesystem::path m_assetsFolder;
    std::filesystem::path m_documentsFolder;
};

}  // namespace vitrel::app::branding
