/*
 * Collects the "font_family" texts of a configuration and makes fonts for them available, in two
 * separate runs. loadFonts takes the names from a BuildConfig, lists the manifest, the assets and
 * the documents folder once up front, then settles each family at the first source that matches.
 * download walks a raw JSON document instead, fetches the texts that look like links and saves
 * them where a later loadFonts finds them; it registers nothing itself. Both depend on the same
 * section walk and on isFontFileName, so a change to either affects both. loadFonts logs trouble
 * with a single font file and goes on, while download stops at the first failure.
 */
#include "app/branding/fonts/FontsLoader.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/branding/design/BuildConfig.h"
#include "app/branding/design/MirvelTools.h"
#include "support/format/Json.h"
#include "support/format/OutsideJson.h"
#include "support/format/PathText.h"
#include "support/logging/Log.h"

namespace vitrel::app::branding {

using support::format::Json;
namespace logging = support::logging;
namespace fs = std::filesystem;

namespace {

// Only text under these keys is searched, so a "font_family" elsewhere in a design is not picked
// up.
constexpr const char* kSections[] = {"design_config_basic", "design_config_classic",
                                     "design_config_modern"};

std::string joined(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
    return out + "]";
}

// The three preset sections of a design configuration's JSON; a missing one counts as empty.
void extractSections(std::vector<std::string>& list, const Json& design) {
    if (!design.is_object()) return;
    for (const char* key : kSections) {
        const auto it = design.find(key);
        if (it != design.end()) FontsLoader::extractFontFamilies(list, *it);
    }
}

Json parse(const QByteArray& bytes) {
    return support::format::parseOutsideJson(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// No value means the file could not be opened; an empty file still gives an empty array.
// fontManifest relies on this to treat an absent manifest as an empty one.
std::optional<QByteArray> readAll(const fs::path& file) {
    QFile in(support::format::pathToQString(file));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    return in.readAll();
}

}  // namespace

FontsLoader::FontsLoader(fs::path assetsFolder, fs::path documentsFolder)
    : m_assetsFolder(std::move(assetsFolder)), m_documentsFolder(std::move(documentsFolder)) {}

void FontsLoader::extractFontFamilies(std::vector<std::string>& list, const Json& object) {
    if (!object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
        if (key == "font_family" && value.is_string()) {
            const auto family = value.get<std::string>();
            // The linear search keeps the list free of duplicates and in order of first
            // appearance, which is also the order in which families are loaded or downloaded. The
            // list is shared across calls, so this holds over all sections and brands.
            if (std::find(list.begin(), list.end(), family) == list.end()) list.push_back(family);
        } else if (value.is_object()) {
            extractFontFamilies(list, value);
        }
    }
}

std::vector<std::string> FontsLoader::collectFamilies(const BuildConfig& config) {
    std::vector<std::string> families;
    extractSections(families, config.generalConfig.designConfig.toJson());
    for (const auto& localization : config.localizations) {
        extractSections(families, localization.designConfig.toJson());
        for (const auto& brand : localization.brands)
            extractSections(families, brand.designConfig.toJson());
    }
    return families;
}

std::vector<std::string> FontsLoader::familyAssets(const std::vector<std::string>& assets,
                                                   const std::string& family) {
    const std::string prefix = "assets/fonts/" + family;
    std::vector<std::string> files;
    for (const auto& path : assets) {
        // A path no longer than the prefix is skipped, which guarantees that the character after
        // the prefix exists when it is read below.
        if (path.size() <= prefix.size() || path.rfind(prefix, 0) != 0) continue;
        // "Roboto-Bold.ttf" belongs to Roboto, "RobotoMono-Bold.ttf" does not.
        const char next = path[prefix.size()];
        if (next == '-' || next == '_' || next == '.' || next == ' ')
            files.push_back(path.substr(std::string("assets/fonts/").size()));
    }
    if (files.empty()) {
        // A file named without a separator after the family: the first one that begins so.
        const auto first = std::find_if(assets.begin(), assets.end(), [&](const std::string& path) {
            return path.rfind(prefix, 0) == 0;
        });
        // For the family "Inter" with only "InterBold.ttf" and "InterItalic.ttf" present, this
        // yields "InterBold.ttf" alone. Which one is first depends on the sorting done in
        // assetList.
        if (first != assets.end())
            files.push_back(first->substr(std::string("assets/fonts/").size()));
    }
    return files;
}

std::vector<std::string> FontsLoader::assetList() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a missing or unreadable folder gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(m_assetsFolder / "fonts", ec)) {
        if (entry.is_regular_file(ec))
            out.push_back("assets/fonts/" + support::format::pathToUtf8(entry.path().filename()));
    }
    // Directory order is unspecified; sorting makes the choice of the first match in familyAssets
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> FontsLoader::fontManifest() const {
    const auto bytes = readAll(m_assetsFolder / "FontManifest.json");
    if (!bytes) return {};
    const Json manifest = parse(*bytes);
    if (!manifest.is_array())
        throw support::format::JsonFormatError("FontManifest.json is not a list");
    std::vector<std::string> out;
    for (const auto& entry : manifest) {
        // Entries that are not objects or have no text "family" are passed over; only a manifest
        // that is not a list at all is an error.
        const auto it = entry.is_object() ? entry.find("family") : entry.end();
        if (entry.is_object() && it != entry.end() && it->is_string())
            out.push_back(it->get<std::string>());
    }
    return out;
}

bool FontsLoader::isFontFileName(const std::string& name) {
    const auto first = name.find('.');
    if (first == std::string::npos) return false;
    // "Inter.ttf" has no second dot, so the count is huge and substr stops at the end, giving
    // "ttf". "Inter.v2.ttf" gives "v2" and is refused. The comparison is case-sensitive, so
    // "Inter.TTF" is refused too.
    const auto second = name.substr(first + 1, name.find('.', first + 1) - first - 1);
    return second == "ttf" || second == "otf";
}

std::vector<std::string> FontsLoader::localFonts() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_documentsFolder, ec)) {
        if (entry.is_regular_file(ec))
            files.push_back(support::format::pathToUtf8(entry.path().filename()));
    }
    // Sorted so that loadFonts picks the same file each time when several match a family, such as
    // "Inter.otf" before "Inter.ttf".
    std::sort(files.begin(), files.end());
    logging::logI("Found " + std::to_string(files.size()) + " files in local dir");
    std::vector<std::string> fonts;
    for (const auto& name : files) {
        if (!isFontFileName(name)) continue;
        logging::logI("Found font " + name + " files in local dir");
        fonts.push_back(name);
    }
    return fonts;
}

QStringList FontsLoader::registerFont(const QByteArray& data, const std::string& family) {
    // Qt needs a running QGuiApplication here and answers -1 for data it cannot use. The id is not
    // kept, so callers cannot unload a single font later.
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0) throw FontLoadError("Font data of family " + family + " cannot be read");
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    const QString name = QString::fromStdString(family);
    // A style may name the font by its file name while the font calls itself something else. The
    // substitution points the requested name at the font's first own family; it is not needed when
    // the names already agree.
    if (!families.isEmpty() && !families.contains(name))
        QFont::insertSubstitution(name, families.first());
    return families;
}

void FontsLoader::applyAxes(QFont& font, std::optional<double> wght, std::optional<double> wdth) {
    // An absent or non-finite value leaves the font as it was, since rounding NaN or infinity has
    // no defined result. Otherwise 650.4 becomes 650 and 1200 is held to 1000, inside the range Qt
    // accepts.
    if (wght && std::isfinite(*wght))
        font.setWeight(static_cast<QFont::Weight>(std::clamp(std::lround(*wght), 1L, 1000L)));
    if (wdth && std::isfinite(*wdth))
        font.setStretch(static_cast<int>(std::clamp(std::lround(*wdth), 1L, 4000L)));
}

QCoro::Task<> FontsLoader::loadFonts(BuildConfig config) {
    const auto families = collectFamilies(config);
    logging::logI("Founded fonts " + joined(families));
    const auto assets = assetList();
    // An unreadable manifest throws here, before any family has been registered.
    const auto manifest = fontManifest();
    const auto locals = localFonts();

    for (const auto& family : families) {
        if (std::any_of(manifest.begin(), manifest.end(), [&](const std::string& declared) {
                // The declared name only has to contain the family, so "packages/ui/Inter" covers
                // "Inter".
                return declared.find(family) != std::string::npos;
            })) {
            logging::logT("Skip font family " + family + " from FontManifest");
            continue;
        }
        // Every file of the family in the assets (one per weight and style), so that a text
        // style's weight picks its own face instead of whichever file comes first.
        const auto files = familyAssets(assets, family);
        if (!files.empty()) {
            for (const auto& file : files) {
                const auto data = readAll(m_assetsFolder / "fonts" / file);
                if (!data) {
                    logging::logE("Failed read font family " + family + " [" + file + "]");
                    continue;
                }
                // Caught per file, so one broken weight does not cost the family its other faces.
                try {
                    registerFont(*data, family);
                    logging::logI("Registered font " + file + " for family " + family);
                } catch (const FontLoadError& error) {
                    logging::logE("Failed register font family " + family + " [" + file + "]",
                                  error.what());
                }
            }
            // Once asset files were found, the documents folder is not tried, even if none of them
            // could be registered.
            continue;
        }
        logging::log(logging::Level::Warning,
                     "Not found asset for font family " + family + " trying load in local");
        const auto local = std::find_if(locals.begin(), locals.end(), [&](const std::string& name) {
            // Compares the whole name before the first dot: "Inter.ttf" serves "Inter", but
            // "Inter-Bold.ttf" does not. Unlike the assets, just one local file is used per
            // family.
            return name.substr(0, name.find('.')) == family;
        });
        if (local == locals.end()) continue;
        logging::logI("Found local file for font family " + *local);
        const auto data = readAll(m_documentsFolder / *local);
        if (!data) {
            logging::logE("Failed read font family " + family);
            continue;
        }
        try {
            registerFont(*data, family);
        } catch (const FontLoadError& error) {
            logging::logE("Failed register font family " + family, error.what());
        }
    }
    // Nothing above suspends; this statement is what makes the function a coroutine, and the work
    // runs in one go.
    co_return;
}

std::string FontsLoader::secureLink(const std::string& link) {
    // Just the scheme is compared in lower case; the rest of the link keeps its letters, as paths
    // can be case-sensitive. Relative links come back unchanged.
    if (link.size() >= 7 && QString::fromStdString(link.substr(0, 7)).toLower() == "http://")
        return "https://" + link.substr(7);
    return link;
}

// Both parameters are taken by value because the coroutine suspends during each download, when a
// reference to the caller's object could dangle.
QCoro::Task<> FontsLoader::download(QByteArray document, std::string host) {
    Json body;
    try {
        body = parse(document);
    } catch (const std::exception& error) {
        mirvel::throwError("Failed load fonts", error.what(), mirvel::stackTrace());
    }
    std::vector<std::string> families;
    if (body.is_object() && body.contains("general_config") && body["general_config"].is_object()) {
        const auto& general = body["general_config"];
        if (general.contains("config") && general["config"].is_object())
            extractSections(families, general["config"]);
    }
    // The code after each check relies on throwError not returning. "general_config" may be
    // missing, but "brands" must be a list, and the whole document is walked before the first
    // download begins.
    if (!body.is_object() || !body.contains("brands") || !body["brands"].is_array())
        mirvel::throwError("Failed load fonts", "\"brands\" is not a list", mirvel::stackTrace());
    for (const auto& brand : body["brands"]) {
        if (!brand.is_object() || !brand.contains("config") || !brand["config"].is_object())
            mirvel::throwError("Failed load fonts", "brand without \"config\"",
                               mirvel::stackTrace());
        extractSections(families, brand["config"]);
        const auto localizations = brand.find("localizations");
        if (localizations == brand.end()) continue;
        if (!localizations->is_array())
            mirvel::throwError("Failed load fonts", "\"localizations\" is not a list",
                               mirvel::stackTrace());
        for (const auto& localization : *localizations) {
            // Looser than for brands: a localization without a "config" is skipped, not refused.
            if (localization.is_object() && localization.contains("config"))
                extractSections(families, localization["config"]);
        }
    }
    mirvel::log("FontsLoader. Founded fonts " + joined(families));

    for (const auto& link : families) {
        // A text needs both a slash and a dot to count as a link: "Inter" is a plain family name
        // and is skipped, "fonts/Inter.ttf" is fetched.
        if (link.find('/') == std::string::npos || link.find('.') == std::string::npos) continue;
        mirvel::log("Trying load font " + link);
        QByteArray bytes;
        try {
            // Over TLS like the configuration itself: a font file is parsed by the text renderer
            // at every start, so it must come from the host it claims to.
            bytes = co_await mirvel::loadFile("https://" + host, secureLink(link));
        } catch (...) {
            // The active exception is passed along, so the cause of the failed download is kept
            // with the link it belongs to.
            mirvel::throwError("Failed load font: [" + link + "]", std::current_exception(),
                               mirvel::stackTrace());
        }
        // Only the last part of the link names the file, and it must stay inside the folder.
        const std::string name = link.substr(link.rfind('/') + 1);
        // A link ending in a slash leaves an empty name. The cut above removed forward slashes
        // only, and a backslash separates folders on Windows, so it is refused as well.
        if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)
            mirvel::throwError("Failed load font: [" + link + "]", "bad file name",
                               mirvel::stackTrace());
        // The documents folder also holds the preferences and the log: only names that the
        // start-up takes for fonts may be written there.
        if (!isFontFileName(name))
            mirvel::throwError("Failed load font: [" + link + "]", "not a .ttf or .otf file name",
                               mirvel::stackTrace());
        mirvel::log("Saving font " + link + " to assets");
        std::error_code ec;
        fs::create_directories(m_documentsFolder, ec);
        // Saved before the next link is fetched, so files from earlier links remain when a later
        // one fails. Links with the same last part share one path.
        mirvel::saveFile(bytes, m_documentsFolder / name);
    }
}

}  // namespace vitrel::app::branding
