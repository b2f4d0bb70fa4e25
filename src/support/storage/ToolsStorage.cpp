/*
 * Holds the preferences in a map in memory and mirrors that map to one JSON file. init() fills the
 * map; getters look only at memory, while a put or remove changes the map first and then has
 * persist() write the whole file anew. Two flags steer the writing: m_held postpones it, and
 * m_pending notes that the file is behind memory, be it through a hold or a failed write.
 * releaseWrites(), called directly or by the timer, ends the hold and writes what is pending.
 */
#include "support/storage/ToolsStorage.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "support/format/OutsideJson.h"

#include "support/format/PathText.h"
#include "support/logging/Log.h"

namespace vitrel::support::storage {

namespace {
constexpr const char* kTag = "ToolsStorage";
constexpr const char* kFileName = "preferences.json";
// A preferences file is a handful of short values; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{16} * 1024 * 1024;

std::string timestamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
}

QString pathQString(const std::filesystem::path& path) {
    return format::pathToQString(path);
}

std::string pathText(const std::filesystem::path& path) {
    return format::pathToUtf8(path);
}
}  // namespace

// m_file is built from the member m_folder because the parameter has been moved from by then; this
// relies on m_folder being declared before m_file.
ToolsStorage::ToolsStorage(std::filesystem::path folder, FolderSync syncFolder)
    : m_folder(std::move(folder)),
      m_file(m_folder / kFileName),
      m_syncFolder(std::move(syncFolder)) {}

ToolsStorage::~ToolsStorage() = default;

bool ToolsStorage::isCredentialKey(const std::string& key) {
    return key == "ServiceAuth.keyStorageAuthData" || key == "ServiceTerminals.keyStorage" ||
           key == "ServiceMirvelAdapter.keyDebugSecret";
}

std::string ToolsStorage::shown(const std::string& key, const std::string& value) {
    // A credential key is logged with empty brackets, while a missing value still shows as "null",
    // so the log tells the two apart without giving the secret.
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
    // A missing file is an ordinary first start: the map stays empty and no error is logged.
    if (!std::filesystem::exists(m_file, ec)) return;

    std::string problem;
    try {
        // This overload throws, so a failed size lookup ends in the catch below like a parse
        // error. The size is compared before the content is read, which keeps an oversized file
        // out of memory; exactly 16 * 1024 * 1024 = 16777216 bytes still pass.
        const auto size = std::filesystem::file_size(m_file);
        if (size > kMaxFileSize) throw std::runtime_error("file is too large");
        std::ifstream in(m_file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const auto doc = format::parseOutsideJson(text);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        // One value of a foreign type costs only that key: the pairing and the token beside it
        // stay.
        for (const auto& [key, value] : doc.items()) {
            if (value.is_string()) {
                m_values[key] = value.get<std::string>();
            } else if (value.is_boolean()) {
                m_values[key] = value.get<bool>();
            } else {
                logging::TaggedLogger::error(kTag, "preferences file [" + pathText(m_file) +
                                                       "]: value of key [" + key +
                                                       "] is neither text nor boolean; ignored");
            }
        }
        return;
    } catch (const std::exception& e) {
        problem = e.what();
    }

    m_values.clear();
    auto aside = m_file;
    aside += ".corrupt-" + timestamp();
    // The file has to leave its place because the next persist() would replace it and its content
    // would be lost. A failed rename does not throw; it only changes the log line, and the store
    // starts empty all the same.
    std::filesystem::rename(m_file, aside, ec);
    logging::TaggedLogger::error(
        kTag, "preferences file [" + pathText(m_file) + "] is unreadable (" + problem +
                  "); moved aside as [" + pathText(aside.filename()) +
                  (ec ? "] failed: " + ec.message() : "]") + ", starting with empty preferences");
}

void ToolsStorage::holdWrites(std::chrono::milliseconds longest) {
    m_held = true;
    if (!m_holdLimit) {
        m_holdLimit = std::make_unique<QTimer>();
        m_holdLimit->setSingleShot(true);
        // The timer is owned by this object and destroyed with it, so the captured `this` cannot
        // be used after the store is gone.
        QObject::connect(m_holdLimit.get(), &QTimer::timeout, [this] { releaseWrites(); });
    }
    // Starting a running timer begins its time anew, so a second hold lasts up to its own
    // `longest` from now.
    m_holdLimit->start(longest);
}

void ToolsStorage::releaseWrites() {
    if (!m_held) return;
    // Cleared before persist(), which would otherwise see the hold, set m_pending again and write
    // nothing.
    m_held = false;
    if (m_holdLimit) m_holdLimit->stop();
    if (m_pending) persist();
}

bool ToolsStorage::holds(const std::string& key, const Value& value) const {
    // A value the file holds already is not written again.
    const auto it = m_values.find(key);
    // While m_pending is set the map may be ahead of the file, so an equal value in the map proves
    // nothing about the disk. After a failed write of "b", a second put of "b" therefore reaches
    // persist() again. The comparison includes the type: the text "true" and the boolean true
    // differ.
    return !m_pending && it != m_values.end() && it->second == value;
}

void ToolsStorage::persist() const {
    if (m_held) {
        // The caller has already changed the map, so reads see the new value and only the disk
        // write is left for later.
        m_pending = true;
        return;
    }
    // Each write carries the whole map, so one success covers all changes held back before it; a
    // failure below sets the flag again.
    m_pending = false;
    format::Json doc = format::Json::object();
    for (const auto& [key, value] : m_values) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            doc[key] = *s;
        } else {
            doc[key] = std::get<bool>(value);
        }
    }
    const std::string text = format::dumpJson(doc, 2);

    std::error_code ec;
    // The result in `ec` is not looked at: if the folder is missing after this, open() fails and
    // reports the problem.
    std::filesystem::create_directories(m_folder, ec);
    // The new content reaches the disk before it replaces the old file, and the rename reaches
    // the disk before the write counts as done: a power cut leaves the old or the new file,
    // never an empty one.
    QSaveFile out(pathQString(m_file));
    const auto size = static_cast<qint64>(text.size());
    std::string problem;
    // A short write counts as a failure too. Cancelling drops the temporary file, so the previous
    // preferences stay in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), size) != size) {
        problem = out.errorString().toStdString();
        out.cancelWriting();  // does nothing when the file did not open
    } else if (!out.commit()) {
        problem = out.errorString().toStdString();
    } else {
        if (m_syncFolder) m_syncFolder(m_folder);
    }
    if (!problem.empty()) {
        // The file is behind what is in memory: the next write tries again, even of a value
        // that did not change.
        m_pending = true;
        logging::TaggedLogger::error(
            kTag, "failed to write preferences file [" + pathText(m_file) + "]: " + problem);
    }
}

bool ToolsStorage::refuseClosed(const std::string& operation, const std::string& key) const {
    if (m_open) return false;
    // Writing now would replace the file with what little is in memory.
    logging::TaggedLogger::error(
        kTag, operation + "[" + key + "] refused: the preferences store is not open yet");
    return true;
}

std::optional<std::string> ToolsStorage::getStringNullable(const std::string& key) const {
    std::optional<std::string> result;
    if (auto it = m_values.find(key); it != m_values.end()) {
        // A boolean stored under this key is not converted to text; it reads as absent.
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
    if (refuseClosed("putString", key)) return;
    logging::TaggedLogger::info(kTag, "putString[" + key + "][" + shown(key, value) + "]");
    if (holds(key, Value(value))) return;
    m_values[key] = value;
    persist();
}

bool ToolsStorage::getBool(const std::string& key, bool withLogs) const {
    bool result = false;
    if (auto it = m_values.find(key); it != m_values.end()) {
        // Text is not converted either: a stored "true" reads as false, just like a missing key.
        if (const auto* b = std::get_if<bool>(&it->second)) result = *b;
    }
    if (withLogs) {
        logging::TaggedLogger::info(
            kTag, "getString[" + key + "][" + shown(key, result ? "true" : "false") + "]");
    }
    return result;
}

void ToolsStorage::putBool(const std::string& key, bool value) {
    if (refuseClosed("putString", key)) return;
    logging::TaggedLogger::info(
        kTag, "putString[" + key + "][" + shown(key, value ? "true" : "false") + "]");
    if (holds(key, Value(value))) return;
    m_values[key] = value;
    persist();
}

void ToolsStorage::remove(const std::string& key) {
    if (refuseClosed("remove", key)) return;
    // Removing a key that is not in the map causes no disk write, though the call is still logged.
    if (m_values.erase(key) > 0) persist();
    logging::TaggedLogger::info(kTag, "remove[" + key + "]");
}

}  // namespace vitrel::support::storage
