#include "support/logging/LoggerSetup.h"

#include <atomic>
#include <memory>

#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogReplay.h"
#include "support/logging/Logger.h"
#include "support/logging/MultiOutput.h"
#include "support/logging/SupportPrinter.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::logging {

using registry::ServiceRegistry;

namespace {

std::filesystem::path& folderSetting() {
    static std::filesystem::path folder;
    return folder;
}

std::atomic<bool> g_stderrMirror{false};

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

void registerLogger(bool fileOn, FileOutputSettings settings) {
    auto& reg = ServiceRegistry::instance();
    if (reg.isRegistered<Logger>()) reg.unregister<Logger>();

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

    std::vector<std::string> texts;
    if (reg.isRegistered<LimitedConsoleOutput>()) {
        for (const auto& event : reg.get<LimitedConsoleOutput>()->getCash())
            texts.push_back(event.text());
    }

    FileOutputSettings settings;
    if (reg.isRegistered<LimitedFileOutput>()) {
        settings = reg.get<LimitedFileOutput>()->settings();
        reg.unregister<LimitedFileOutput>();
    }
    if (reg.isRegistered<LimitedConsoleOutput>()) reg.unregister<LimitedConsoleOutput>();

    registerLogger(fileOn, settings);

    if (!reg.isRegistered<LogReplay>())
        reg.registerLazySingleton<LogReplay>([] { return std::make_shared<LogReplay>(); });
    reg.get<LogReplay>()->replay(std::move(texts));
}

}  // namespace vitrel::support::logging
