#pragma once
// The hidden diagnostic switches of the display, kept in the preferences store, and their
// effects on the rest of the program: the log-file output of the logger and the in-memory
// slow-request values read by the HTTP clients. A lazily created singleton of the registry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vitrel::support::storage {
class ToolsStorage;
}

namespace vitrel::support::debug {

class SlowRequests;

class ServiceMirvelDebug {
public:
    /// Switches the logger's file output on or off.
    using LoggerUpdate = std::function<void(bool fileOn)>;

    static constexpr const char* keyDebugEnabled = "ServiceMirvelDebug.keyDebugEnabled";
    static constexpr const char* keyUseDefaultConfig = "ServiceMirvelDebug.keyUseDefaultConfig";
    static constexpr const char* keyCachedLogsInFile = "ServiceDebug.keyCachedLogsInFile";
    static constexpr const char* keySlowRequests = "ServiceDebug.keySlowRequests";
    static constexpr const char* keySlowRequestsMs = "ServiceDebug.keySlowRequestsMs";
    static constexpr const char* keySlowRequestsUrl = "ServiceDebug.keySlowRequestsUrl";

    /// The storage must be open before the first switch is read.
    ServiceMirvelDebug(std::shared_ptr<storage::ToolsStorage> storage,
                       std::shared_ptr<SlowRequests> slowRequests);
    ~ServiceMirvelDebug();

    /// Whether the debug icon is shown; always false until the debug lock is cleared.
    bool isDebugEnabled() const;
    /// Stores true under keyDebugEnabled; start-up does it at every start.
    void setDebugEnabled();
    /// Lifts the debug lock that every new instance starts with (start-up calls it once).
    void clearDebugLock();

    /// Whether the design service uses its built-in default design configuration.
    bool isUseDefaultConfig() const;
    void setUseDefaultConfig(bool value);

    /// Whether log lines also go to the log file.
    bool isSavedLogsInFile() const;
    /// Negates the stored log-file switch and switches the logger's file output to the new
    /// value at once (the logger replays its earlier lines later, on the event loop).
    void switchSavedLogsInFile();

    bool isSlowRequests() const;
    void setSlowRequests(bool value);
    /// The delay as typed; empty when never set.
    std::string getSlowRequestsMs() const;
    void setSlowRequestsMs(const std::string& value);
    /// The URL filter as typed; empty when never set.
    std::string getSlowRequestsUrl() const;
    void setSlowRequestsUrl(const std::string& value);

    /// Recomputes the in-memory slow-request values from the three stored settings: the
    /// stored filter and delay when the switch is on, the filter is not empty and the delay is
    /// a whole number above 0; otherwise no slow-down.
    void updateSlowRequests();

    /// Replaces the function that switches the logger's file output; by default, and when
    /// given an empty function, it is logging::updateLogger. Kept only for start-up code that
    /// still passes logging::updateLogger explicitly; nothing else needs it.
    void setLoggerUpdate(LoggerUpdate update);

    /// The delay text as a whole number of milliseconds; blanks around it are ignored, and
    /// anything that is not a whole number in range counts as 0.
    static std::int64_t parseDelayMs(std::string_view text);

private:
    std::shared_ptr<storage::ToolsStorage> m_storage;
    std::shared_ptr<SlowRequests> m_slowRequests;
    LoggerUpdate m_loggerUpdate;
    bool m_debugLock = true;
};

}  // namespace vitrel::support::debug
