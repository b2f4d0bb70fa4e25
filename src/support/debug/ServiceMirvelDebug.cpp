/*
 * Reads and writes the diagnostic switches in the preferences store, keeping no copy of them here,
 * and passes some on to other parts. Flipping the log-file switch calls the logger update
 * function; each slow-request setter stores its value and then calls updateSlowRequests(), which
 * rereads all three settings and sets or clears the shared SlowRequests. That object starts empty,
 * so stored slow-request settings take effect only once updateSlowRequests() has run.
 */
#include "support/debug/ServiceMirvelDebug.h"

#include <charconv>
#include <utility>

#include "support/debug/SlowRequests.h"
#include "support/logging/LoggerSetup.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::support::debug {

ServiceMirvelDebug::ServiceMirvelDebug(std::shared_ptr<storage::ToolsStorage> storage,
                                       std::shared_ptr<SlowRequests> slowRequests)
    : m_storage(std::move(storage)),
      m_slowRequests(std::move(slowRequests)),
      m_loggerUpdate(&logging::updateLogger) {}

ServiceMirvelDebug::~ServiceMirvelDebug() = default;

bool ServiceMirvelDebug::isDebugEnabled() const {
    // The lock wins over the stored value: after setDebugEnabled() this stays false until
    // clearDebugLock() has run on the same instance.
    if (m_debugLock) return false;
    return m_storage->getBool(keyDebugEnabled, false);
}

void ServiceMirvelDebug::setDebugEnabled() {
    m_storage->putBool(keyDebugEnabled, true);
}

void ServiceMirvelDebug::clearDebugLock() {
    m_debugLock = false;
}

bool ServiceMirvelDebug::isUseDefaultConfig() const {
    return m_storage->getBool(keyUseDefaultConfig);
}

void ServiceMirvelDebug::setUseDefaultConfig(bool value) {
    m_storage->putBool(keyUseDefaultConfig, value);
}

bool ServiceMirvelDebug::isSavedLogsInFile() const {
    return m_storage->getBool(keyCachedLogsInFile, false);
}

void ServiceMirvelDebug::switchSavedLogsInFile() {
    const bool fileOn = !isSavedLogsInFile();
    // Stored before the logger is told, so code reached from the update that reads the switch sees
    // the new value.
    m_storage->putBool(keyCachedLogsInFile, fileOn);
    m_loggerUpdate(fileOn);
}

bool ServiceMirvelDebug::isSlowRequests() const {
    return m_storage->getBool(keySlowRequests);
}

void ServiceMirvelDebug::setSlowRequests(bool value) {
    m_storage->putBool(keySlowRequests, value);
    updateSlowRequests();
}

std::string ServiceMirvelDebug::getSlowRequestsMs() const {
    return m_storage->getString(keySlowRequestsMs);
}

void ServiceMirvelDebug::setSlowRequestsMs(const std::string& value) {
    m_storage->putString(keySlowRequestsMs, value);
    updateSlowRequests();
}

std::string ServiceMirvelDebug::getSlowRequestsUrl() const {
    return m_storage->getString(keySlowRequestsUrl);
}

void ServiceMirvelDebug::setSlowRequestsUrl(const std::string& value) {
    m_storage->putString(keySlowRequestsUrl, value);
    updateSlowRequests();
}

void ServiceMirvelDebug::updateSlowRequests() {
    const bool on = isSlowRequests();
    std::string filter = getSlowRequestsUrl();
    const std::int64_t delay = parseDelayMs(getSlowRequestsMs());
    // With the switch on, filter "/orders" and delay "250" set both values; delay "abc" parses to
    // 0 and clears them, while the stored texts stay as typed.
    if (on && !filter.empty() && delay > 0) {
        m_slowRequests->set(std::move(filter), delay);
    } else {
        m_slowRequests->clear();
    }
}

void ServiceMirvelDebug::setLoggerUpdate(LoggerUpdate update) {
    // Calling an empty std::function throws std::bad_function_call, so the default takes its
    // place.
    m_loggerUpdate = update ? std::move(update) : LoggerUpdate(&logging::updateLogger);
}

std::int64_t ServiceMirvelDebug::parseDelayMs(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return 0;
    // The second search cannot fail, because a non-blank character was found above.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // from_chars takes a minus sign but not a plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);

    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12ms" stops at the m and gives 0, and "+-5" keeps its plus
    // and gives 0 too. "-5" does return -5, which updateSlowRequests() treats as no delay.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace vitrel::support::debug
