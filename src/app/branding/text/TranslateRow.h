#pragma once
// What the reader of the translation table file yields.

#include <map>
#include <string>
#include <vector>

namespace vitrel::app::branding {

/// One data line of the translation table file.
struct TranslateRow {
    std::string key;
    /// Language code ("ru") to text, one entry per language of the header.
    std::map<std::string, std::string> texts;

    bool operator==(const TranslateRow&) const = default;
};

/// The whole file: its rows in file order and the text of the lines that could not be read.
struct ReadTranslateFileResult {
    std::vector<TranslateRow> rows;
    /// "Неверный формат [<line>]\n" for every line that could not be read; empty when none.
    std::string error;
};

}  // namespace vitrel::app::branding
