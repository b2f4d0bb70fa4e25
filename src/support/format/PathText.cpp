/*
 * Converts paths to and from UTF-8 text, the QString forms going through the UTF-8 ones.
 */
#include "support/format/PathText.h"

namespace vitrel::support::format {

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

QString pathToQString(const std::filesystem::path& path) {
    return QString::fromStdString(pathToUtf8(path));
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    // The char8_t type makes the path constructor read the bytes as UTF-8; with plain char it
    // would use the platform's narrow encoding.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::filesystem::path pathFromQString(const QString& text) {
    return pathFromUtf8(text.toStdString());
}

}  // namespace vitrel::support::format
