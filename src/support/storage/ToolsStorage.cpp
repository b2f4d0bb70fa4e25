#include "support/storage/ToolsStorage.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "support/logging/Log.h"

namespace vitrel::support::storage {

namespace {
constexpr const char* kTag = "ToolsStorage";
constexpr const char* kFileName = "preferences.json";
// A preferences file is a handful of short values; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y%m%d-%H%M%S");
    return out.str();
}
}  // namespace

ToolsStorage::ToolsStorage(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_file(m_folder / kFileName) {}

bool ToolsStorage::isCredentialKey(const std::string& key) {
    return key == "ServiceAuth.keyStorageAuthData" || key == "ServiceTerminals.keyStorage" ||
           key == "ServiceMirvelAdapter.keyDebugSecret";
}

std::string ToolsStorage::shown(const std::string& key, const std::string& value) {
    return isCredentialKey(key) ? std::string() : value;
}

void ToolsStorage::init() {
    if (m_open) return;
    load();
    m_open = true;
}

void ToolsStorage::load() {
    m_values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec)) return;

    std::string problem;
    try {
        const auto size = std::filesystem::file_size(m_file);
        if (size > kMaxFileSize) throw std::runtime_error("file is too large");
        std::ifstream in(m_file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        const auto doc = nlohmann::json::parse(in);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        for (const auto& [key, value] : doc.items()) {
            if (value.is_string()) {
                m_values[key] = value.get<std::string>();
            } else if (value.is_boolean()) {
                m_values[key] = value.get<bool>();
            } else {
                throw std::runtime_error("value of key [" + key + "] is neither text nor boolean");
            }
        }
        return;
    } catch (const std::exception& e) {
        problem = e.what();
    }

    m_values.clear();
    auto aside = m_file;
    aside += ".corrupt-" + timestamp();
    std::filesystem::rename(m_file, aside, ec);
    logging::TaggedLogger::error(
        kTag, "preferences file [" + m_file.string() + "] is unreadable (" + problem +
                  "); moved aside as [" + aside.filename().string() +
                  (ec ? "] failed: " + ec.message() : "]") + ", starting with empty preferences");
}

void ToolsStorage::persist() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : m_values) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            doc[key] = *s;
        } else {
            doc[key] = std::get<bool>(value);
        }
    }
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    auto temp = m_file;
    temp += ".tmp";
    bool written = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out << text;
            out.flush();
            written = bool(out);
        }
    }
    if (written) std::filesystem::rename(temp, m_file, ec);
    if (!written || ec) {
        std::filesystem::remove(temp, ec);
        logging::TaggedLogger::error(kTag, "failed to write preferences file [" +
                                               m_file.string() + "]");
    }
}

std::optional<std::string> ToolsStorage::getStringNullable(const std::string& key) const {
    std::optional<std::string> result;
    if (auto it = m_values.find(key); it != m_values.end()) {
        if (const auto* s = std::get_if<std::string>(&it->second)) result = *s;
    }
    logging::TaggedLogger::info(
        kTag, "getString[" + key + "][" + (result ? shown(key, *result) : "null") + "]");
    return result;
}

std::string ToolsStorage::getString(const std::string& key) const {
    return getStringNullable(key).value_or(std::string());
}

void ToolsStorage::putString(const std::string& key, const std::string& value) {
    logging::TaggedLogger::info(kTag, "putString[" + key + "][" + shown(key, value) + "]");
    m_values[key] = value;
    persist();
}

bool ToolsStorage::getBool(const std::string& key, bool withLogs) const {
    bool result = false;
    if (auto it = m_values.find(key); it != m_values.end()) {
        if (const auto* b = std::get_if<bool>(&it->second)) result = *b;
    }
    if (withLogs) {
        logging::TaggedLogger::info(
            kTag, "getString[" + key + "][" + shown(key, result ? "true" : "false") + "]");
    }
    return result;
}

void ToolsStorage::putBool(const std::string& key, bool value) {
    logging::TaggedLogger::info(kTag,
                                "putString[" + key + "][" + shown(key, value ? "true" : "false") + "]");
    m_values[key] = value;
    persist();
}

void ToolsStorage::remove(const std::string& key) {
    m_values.erase(key);
    persist();
    logging::TaggedLogger::info(kTag, "remove[" + key + "]");
}

}  // namespace vitrel::support::storage
