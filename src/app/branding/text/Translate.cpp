#include "app/branding/text/Translate.h"

#include <utility>

#include "app/branding/text/TranslatorService.h"
#include "support/logging/Log.h"

namespace vitrel::app::branding {

namespace {

// The error text may hold whole lines of a damaged file; a log line keeps only its start.
constexpr std::size_t kMaxLoggedErrorBytes = 2000;

}  // namespace

Translate::Translate(std::filesystem::path assetsFolder)
    : m_assetsFolder(std::move(assetsFolder)) {}

QCoro::Task<> Translate::init() {
    const TranslatorService reader(m_assetsFolder);
    ReadTranslateFileResult result;
    try {
        result = co_await reader.readTranslate();
    } catch (const TranslateFileError& e) {
        // Every key has a built-in text: the display starts with those (or keeps what an
        // earlier read gave) instead of stopping at the start-up failure window.
        support::logging::logE("таблица переводов не прочитана, остаются встроенные тексты",
                               std::string(e.what()));
        co_return;
    }
    fill(result);
    if (!result.error.empty()) {
        std::string shown = result.error;
        if (shown.size() > kMaxLoggedErrorBytes) {
            std::size_t cut = kMaxLoggedErrorBytes;
            while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
            shown.resize(cut);
            shown += "…";
        }
        support::logging::logE("строки таблицы переводов пропущены", shown);
    }
    support::logging::logI("переводов [" + std::to_string(m_table.size()) + "]");
}

std::optional<std::string> Translate::getTranslate(const std::string& key) const {
    const auto it = m_table.find(key);
    if (it == m_table.end()) return std::nullopt;
    return it->second;
}

void Translate::fill(const ReadTranslateFileResult& result) {
    std::map<std::string, std::string> table;
    for (const TranslateRow& row : result.rows) {
        const auto text = row.texts.find(m_language);
        if (text == row.texts.end() || text->second.empty()) continue;
        table.insert_or_assign(row.key, text->second);
    }
    m_table = std::move(table);
}

}  // namespace vitrel::app::branding
