/*
 * Keeps the process-wide logging settings and wires the logger into the service registry.
 * Registration stores factories only; the outputs and the logger are built when first asked for.
 * The file output's registration doubles as the record of whether file logging is on, which
 * updateLogger compares with the requested state before it rebuilds anything.
 */
#include "support/logging/LoggerSetup.h"

#include <QString>
#include <atomic>
#include <memory>

#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/Logger.h"
#include "support/logging/MultiOutput.h"
#include "support/logging/SupportPrinter.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::logging {

using registry::ServiceRegistry;

namespace {

// A local static is built on first use, so the folder can be set or read even while other globals
// are still being initialised. It has no lock, unlike the atomic flags below.
std::filesystem::path& folderSetting() {
    static std::filesystem::path folder;
    return folder;
}

std::atomic<bool> g_stderrMirror{false};
std::atomic<Level> g_stderrLevel{Level::Info};
// Kept apart from the registry so that stderrThreshold(), called for each event that is printed,
// needs no lookup.
std::atomic<bool> g_fileSwitch{false};

}  // namespace

void setDataFolder(std::filesystem::path folder) {
    folderSetting() = std::move(folder);
}
std::filesystem::path dataFolder() {
    return folderSetting();
}
std::filesystem::path logFilePath() {
    return dataFolder() / LimitedFileOutput::kFileName;
}

void setStderrMirror(bool on) {
    g_stderrMirror = on;
}
bool stderrMirror() {
    return g_stderrMirror;
}
void setStderrLevel(Level level) {
    g_stderrLevel = level;
}
Level stderrLevel() {
    return g_stderrLevel;
}
Level stderrThreshold() {
    if (!g_stderrMirror) return Level::Error;
    const Level level = g_stderrLevel;
    // Levels grow with severity, so lowering means taking the smaller one: with the file on, Info
    // becomes Debug while Trace stays Trace.
    return g_fileSwitch && level > Level::Debug ? Level::Debug : level;
}

// "fatal" is not accepted and gives no value, like any unknown name.
std::optional<Level> levelFromName(std::string_view name) {
    QString lower = QString::fromUtf8(name.data(), qsizetype(name.size())).toLower();
    if (lower == QLatin1String("trace")) return Level::Trace;
    if (lower == QLatin1String("debug")) return Level::Debug;
    if (lower == QLatin1String("info")) return Level::Info;
    if (lower == QLatin1String("warning")) return Level::Warning;
    if (lower == QLatin1String("error")) return Level::Error;
    return std::nullopt;
}

void registerLogger(bool fileOn, FileOutputSettings settings) {
    auto& reg = ServiceRegistry::instance();
    // The old logger holds its own list of outputs, so it has to go before a new list can take
    // effect.
    if (reg.isRegistered<Logger>()) reg.unregister<Logger>();
    g_fileSwitch = fileOn;

    // An existing buffer is left registered because its events would be lost with it, and
    // updateLogger copies them to the file.
    if (!reg.isRegistered<LimitedConsoleOutput>()) {
        reg.registerLazySingleton<LimitedConsoleOutput>(
            [] { return std::make_shared<LimitedConsoleOutput>(); });
    }
    if (fileOn) {
        reg.registerLazySingleton<LimitedFileOutput>(
            [settings] { return std::make_shared<LimitedFileOutput>(settings); });
    } else if (reg.isRegistered<LimitedFileOutput>()) {
        reg.unregister<LimitedFileOutput>();
    }

    // The outputs are fetched when the logger is first built, which is why both are registered
    // before it. The buffer comes first in the list and so receives each event before the file
    // does.
    reg.registerLazySingleton<Logger>([fileOn] {
        auto& r = ServiceRegistry::instance();
        std::vector<std::shared_ptr<LogOutput>> outputs{r.get<LimitedConsoleOutput>()};
        if (fileOn) outputs.push_back(r.get<LimitedFileOutput>());
        return std::make_shared<Logger>(std::make_shared<LogFilterAll>(),
                                        std::make_shared<SupportPrinter>(),
                                        std::make_shared<MultiOutput>(std::move(outputs)));
    });
}

void updateLogger(bool fileOn) {
    auto& reg = ServiceRegistry::instance();
    if (fileOn == reg.isRegistered<LimitedFileOutput>()) return;

    FileOutputSettings settings;
    if (reg.isRegistered<LimitedFileOutput>()) {
        settings = reg.get<LimitedFileOutput>()->settings();
        reg.unregister<LimitedFileOutput>();
    }
    registerLogger(fileOn, settings);
    if (!fileOn || !reg.isRegistered<LimitedConsoleOutput>()) return;
    // The buffered events go to the file as they were printed: logging them again would stamp
    // them with the switch's time and show each of them twice in the viewer.
    const auto file = reg.get<LimitedFileOutput>();
    // Writing straight to the file output bypasses the logger, so these events are not masked,
    // stamped or sent to standard error a second time.
    for (const auto& event : reg.get<LimitedConsoleOutput>()->getCash()) file->output(event);
}

}  // namespace vitrel::support::logging
