#pragma once
// Holder of the translation table: the texts of the display's language ("ru") by key, filled
// from the translation table file at start-up.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace vitrel::app::branding {

struct ReadTranslateFileResult;

class Translate {
public:
    /// The display's language; fixed.
    static constexpr const char* kLanguage = "ru";

    /// `assetsFolder` holds "translate.txt" (see TranslatorService).
    explicit Translate(std::filesystem::path assetsFolder);

    const std::string& language() const { return m_language; }

    /// Reads the translation table file and keeps the texts of the display's language. A file
    /// that cannot be read (missing, too large, not UTF-8) is logged at error level and the
    /// table is left as it was: every key still has its built-in text.
    QCoro::Task<> init();

    /// The table's text for the key; nothing when the key has none.
    std::optional<std::string> getTranslate(const std::string& key) const;

    /// Replaces the table with the texts of the display's language from the rows. Rows without
    /// such a text, or with an empty one, are left out so that the key keeps its default text.
    void fill(const ReadTranslateFileResult& result);

    std::size_t size() const { return m_table.size(); }

private:
    std::filesystem::path m_assetsFolder;
    std::string m_language = kLanguage;
    std::map<std::string, std::string> m_table;
};

}  // namespace vitrel::app::branding
