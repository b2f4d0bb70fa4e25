// One design rebuild (onBuildConfigUpdate) from a full build configuration: every design key
// set, per-language overrides, colour and font overrides of the active preset, the in-memory
// logger registered as in the application.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/SourcePaths.h"

using namespace vitrel::app::branding;
using vitrel::support::format::Json;
using vitrel::support::registry::ServiceRegistry;

namespace {

Json readFixture(const char* name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("design/") + name));
}

void BM_DesignRebuild(benchmark::State& state) {
    auto& registry = ServiceRegistry::instance();
    registry.reset();
    vitrel::support::logging::registerLogger(false);
    auto buildConfig = std::make_shared<ServiceMirvelBuildConfig>();
    auto design = std::make_shared<ServiceMirvelDesign>();
    registry.registerSingleton<ServiceMirvelBuildConfig>(buildConfig);
    registry.registerSingleton<ServiceMirvelDesign>(design);

    Json json = readFixture("full_build_config.json");
    json["general_config"]["config"] = readFixture("full_design_config.json");
    buildConfig->setBuildConfig(BuildConfig::fromJson(json));

    for (auto _ : state) {
        design->onBuildConfigUpdate();
        benchmark::DoNotOptimize(design->designConfig());
    }
    registry.reset();
}

}  // namespace

BENCHMARK(BM_DesignRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
