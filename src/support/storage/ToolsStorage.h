#pragma once
// The only access to the persistent preferences: strings and booleans under string keys, kept
// in "preferences.json" (a flat JSON object) in the data folder. Every read and write is logged
// with the tag "ToolsStorage"; the values of credential keys are left out of the lines.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QTimer;

namespace vitrel::support::storage {

class ToolsStorage {
public:
    /// Makes a rename inside a folder durable; the platform's, from the start-up.
    using FolderSync = std::function<void(const std::filesystem::path&)>;

    /// The store lives in `folder`/preferences.json; nothing is read before init(). A new file
    /// takes the place of the old one by a rename, made durable with `syncFolder` when given.
    explicit ToolsStorage(std::filesystem::path folder, FolderSync syncFolder = {});
    ~ToolsStorage();

    /// Opens the store once; a second call does nothing. A file that cannot be read or parsed
    /// is moved aside as "preferences.json.corrupt-<timestamp>" and the store starts empty; a
    /// value that is neither text nor boolean is logged and left out, the others are kept.
    /// Writes (put, remove) before init() are refused with an error line: they would replace
    /// the file with an empty store.
    void init();
    bool isOpen() const { return m_open; }

    std::optional<std::string> getStringNullable(const std::string& key) const;
    std::string getString(const std::string& key) const;
    void putString(const std::string& key, const std::string& value);
    bool getBool(const std::string& key, bool withLogs = true) const;
    void putBool(const std::string& key, bool value);
    void remove(const std::string& key);

    std::filesystem::path filePath() const { return m_file; }

    /// Keeps writes in memory until releaseWrites(), and at the latest for `longest` (when an
    /// event loop runs); reads see them at once. The start-up holds them until its first frame
    /// is shown, so that no disk sync comes before it, but not for long when no frame comes.
    void holdWrites(std::chrono::milliseconds longest);
    /// Writes what was held back (once, and only when something changed); later writes go to
    /// the disk at once again.
    void releaseWrites();

    /// Keys whose values never appear in a log line.
    static bool isCredentialKey(const std::string& key);

private:
    using Value = std::variant<std::string, bool>;
    void load();
    void persist() const;
    /// The file holds `value` under `key` already (nothing held back, no failed write since).
    bool holds(const std::string& key, const Value& value) const;
    /// A write before init() is logged and dropped; true then.
    bool refuseClosed(const std::string& operation, const std::string& key) const;
    static std::string shown(const std::string& key, const std::string& value);

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    FolderSync m_syncFolder;
    std::map<std::string, Value> m_values;
    bool m_open = false;
    bool m_held = false;
    std::unique_ptr<QTimer> m_holdLimit;
    mutable bool m_pending = false;
};

}  // namespace vitrel::support::storage
