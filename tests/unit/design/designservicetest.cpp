// The design service: layering, per-language overrides, palettes, the active preset's colour and
// font overrides, the debug overrides with their event, and the switch functions.

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/LogCapture.h"

using namespace vitrel::app::branding;
using vitrel::support::events::ToolsEventBus;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;
using vitrel::support::registry::ServiceRegistry;
using vitrel::support::storage::ToolsStorage;
using vitrel::testsupport::consoleBufferLines;

// Makes Json known to Qt's meta-type system, which the addColumn<Json> and QFETCH(Json, ...) pairs
// in the palettes and switchesPerPreset tables rely on.
Q_DECLARE_METATYPE(Json)

class DesignServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Keeps the event callback alive for one test. The callback captures this, so cleanup drops it
    // before the registry is cleared.
    std::shared_ptr<vitrel::support::events::EventBusSubscriber> m_subscription;
    // Number of EventDesignUpdate events since init set it to zero, so each test compares totals
    // that start from its own beginning.
    int m_designUpdates = 0;

    // Looks the service up on every call instead of keeping a pointer, because init clears the
    // registry and each test gets new instances. The first call in a test is what builds the lazy
    // singleton.
    static std::shared_ptr<ServiceMirvelDesign> design() {
        return ServiceRegistry::instance().get<ServiceMirvelDesign>();
    }
    static std::shared_ptr<ServiceMirvelBuildConfig> buildConfig() {
        return ServiceRegistry::instance().get<ServiceMirvelBuildConfig>();
    }
    // Makes a build configuration with this design current (which rebuilds the design).
    static void load(const Json& designJson) {
        // Everything but the design section keeps its default, so a difference between two loads
        // comes from the design JSON alone. An unreadable design lets the JsonFormatError pass
        // through to the caller.
        BuildConfig config;
        config.generalConfig.designConfig = DesignConfig::fromJson(designJson);
        buildConfig()->setBuildConfig(config);
    }
    // Passes the same key for all three presets, so the lookup works whichever one is active;
    // value() insists that the active preset has a colour for it.
    static std::uint32_t color(const std::string& key) {
        return design()->colorSwitch(key, key, key).value();
    }

private Q_SLOTS:
    // Runs before every test function and before every data row, so no row sees the build
    // configuration or debug overrides of another.
    void init() {
        auto& registry = ServiceRegistry::instance();
        registry.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        const std::string folder = m_dir->path().toStdString();
        // The factory runs at the first get, after this function may have returned, so it holds
        // its own copy of the folder path. Calling init inside it means nobody receives a storage
        // that has not been initialised.
        registry.registerLazySingleton<ToolsStorage>([folder] {
            auto storage = std::make_shared<ToolsStorage>(folder);
            storage->init();
            return storage;
        });
        registry.registerLazySingleton<ToolsEventBus>(
            [] { return std::make_shared<ToolsEventBus>(); });
        registry.registerLazySingleton<ServiceMirvelBuildConfig>(
            [] { return std::make_shared<ServiceMirvelBuildConfig>(); });
        registry.registerLazySingleton<ServiceMirvelDesign>(
            [] { return std::make_shared<ServiceMirvelDesign>(); });
        vitrel::support::logging::registerLogger(false);
        m_designUpdates = 0;
        // This get creates the bus, and the listener is in place before any test asks for the
        // design, so events are counted from the first one on.
        m_subscription = registry.get<ToolsEventBus>()->subscribe<EventDesignUpdate>(
            [this](const EventDesignUpdate&) { ++m_designUpdates; });
    }
    void cleanup() {
        // The subscription goes first, while the bus it belongs to is still registered; the reset
        // then lets go of the services.
        m_subscription.reset();
        ServiceRegistry::instance().reset();
    }

    void beforeFirstRebuild() {
        // Neither load nor onBuildConfigUpdate has run here, so this is the state straight after
        // construction: three empty sections, the basic preset and no color_theme.
        QCOMPARE(design()->designConfig().toJson().dump(),
                 std::string(R"({"design_config_basic":{},"design_config_classic":{},)"
                             R"("design_config_modern":{},"preset":"basic"})"));
        bool basicCalled = false;
        // configSwitch calls the branch of the active preset and returns its result. The other two
        // return 0, so a wrong choice shows both in the flag and in the colour.
        const std::uint32_t plain = design()->configSwitch(
            [&](const DesignConfigBasic& b) {
                basicCalled = true;
                return b.colorPlainFFFFFF();
            },
            [](const DesignConfigClassic&) { return 0u; },
            [](const DesignConfigModern&) { return 0u; });
        QVERIFY(basicCalled);
        QCOMPARE(plain, 0xFFFFFFFFu);  // the default record, not the light palette
    }

    void unsetBuildConfigRebuildsWithDefaults() {
        QVERIFY(!buildConfig()->hasBuildConfig());
        QCOMPARE(buildConfig()->getBuildConfig().toJson().dump(), BuildConfig().toJson().dump());
        // Called by hand because no configuration is set in this test, and setting one is what
        // otherwise starts the rebuild.
        design()->onBuildConfigUpdate();
        QVERIFY(design()->isBasic());
        QVERIFY(design()->isLight());
        QCOMPARE(color("plain_1"), 0xFFFEFEFEu);  // basic light palette
        QCOMPARE(m_designUpdates, 0);             // a rebuild alone announces nothing
    }

    // With color_theme missing, the theme depends on the preset: basic and modern are light,
    // classic is dark. An unknown name such as "sepia" is treated like a missing one, so classic
    // stays dark.
    void palettes_data() {
        QTest::addColumn<Json>("designJson");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("key");
        // The column type has to agree with the unsigned literals in the rows and with the QFETCH
        // in palettes, since QTest checks the types at run time.
        QTest::addColumn<uint>("expected");
        QTest::newRow("nothing: basic light")
            << Json::object() << false << "plain_1" << 0xFFFEFEFEu;
        QTest::newRow("classic without theme is dark")
            << Json{{"preset", "classic"}} << true << "basic_1" << 0xFFF8F8F8u;
        QTest::newRow("classic light") << Json{{"preset", "classic"}, {"color_theme", "light"}}
                                       << false << "basic_1" << 0xFF080808u;
        QTest::newRow("classic unknown theme")
            << Json{{"preset", "classic"}, {"color_theme", "sepia"}} << true << "general"
            << 0xFFD1B155u;
        QTest::newRow("modern without theme is light")
            << Json{{"preset", "modern"}} << false << "process" << 0xFFD8B845u;
        QTest::newRow("modern dark") << Json{{"preset", "modern"}, {"color_theme", "dark"}} << true
                                     << "general" << 0xFF490606u;
        QTest::newRow("basic dark") << Json{{"preset", "basic"}, {"color_theme", "dark"}} << true
                                    << "plain_1" << 0xFF000000u;
        // A role set in the preset's own section wins over the palette: plain_1 would be
        // 0xFFFEFEFE in basic light, as in the first row, but gives 0xFF123456 here.
        QTest::newRow("section role beats palette")
            << Json{{"design_config_basic", {{"plain_1", "#ff123456"}}}} << false << "plain_1"
            << 0xFF123456u;
    }
    void palettes() {
        QFETCH(Json, designJson);
        QFETCH(bool, dark);
        QFETCH(QString, key);
        QFETCH(uint, expected);
        load(designJson);
        // Light and dark must be exact opposites in every row, including those where the theme is
        // missing or unknown.
        QCOMPARE(design()->isDark(), dark);
        QCOMPARE(design()->isLight(), !dark);
        QCOMPARE(color(key.toStdString()), expected);
    }

    void applyColorThemeCompletesEverySection() {
        // applyColorTheme is static and returns a new configuration, so this checks the palette
        // step alone, without a registered design service.
        const DesignConfig themed = ServiceMirvelDesign::applyColorTheme(DesignConfig::fromJson(
            {{"color_theme", "light"},
             {"design_config_classic",
              {{"general", "#ff123456"}, {"languages", {{"ru", {{"small", nullptr}}}}}}}}));
        // The input has no basic or modern section at all, yet both come back complete: the
        // palette fills sections that are absent as well as partial ones.
        QVERIFY(themed.designConfigBasic()->isComplete());
        QVERIFY(themed.designConfigModern()->isComplete());
        const auto& classic = *themed.designConfigClassic();
        // The palette fills gaps only. general was given and keeps 0xFF123456, while basic_1 was
        // missing and takes the classic light value 0xFF080808.
        QCOMPARE(classic.color("general"), std::optional(0xFF123456u));
        QCOMPARE(classic.color("basic_1"), std::optional(0xFF080808u));
        // The languages block passes through untouched, including the explicit null for small;
        // this step does not apply language overrides.
        QCOMPARE(classic.languages()->dump(), std::string(R"({"ru":{"small":null}})"));
    }

    // Top-level colour and font overrides reach the active preset only.
    void overridesOfTheActivePreset() {
        load({{"preset", "basic"},
              {"color_styles", {{"general", "#ff00aa00"}}},
              {"font_styles", {{"small", {{"size", 11}, {"font_family", "Brand"}}}}}});
        const auto& d = *design();
        // The hex digits in an accessor's name do not promise its result: colorGeneralFF1E1E
        // returns 0xFF00AA00 once "general" is overridden.
        QCOMPARE(d.basic().colorGeneralFF1E1E(), 0xFF00AA00u);
        QCOMPARE(d.basic().colorBasicF8F8F8(), 0xFFF8F8F8u);
        // The "small" override reaches styleSmall12 but not styleSmall14, which keeps its default
        // font.
        QCOMPARE(d.basic().styleSmall12().fontFamily, std::string("Brand"));
        QCOMPARE(d.basic().styleSmall14().fontFamily, std::string("Pragmatica"));
        // These presets also have a general colour and a small style, so an override applied to
        // all presets would show up here.
        QCOMPARE(d.classic().colorGeneralD1B155(), 0xFFD1B155u);
        QCOMPARE(d.modern().colorGeneralFF6060(), 0xFFFF6060u);
        QCOMPARE(d.classic().styleSmall12().fontFamily, std::string("Pragmatica"));
    }

    void perLanguageOverride() {
        // Both languages override the same key, and the test itself selects none, so it relies on
        // ru being the language in force. The ru entry then beats the section's own "small": Old
        // at 12 becomes Russian at 13.
        load({{"design_config_basic",
               {{"small", {{"size", 12}, {"font_family", "Old"}}},
                {"languages",
                 {{"en", {{"small", {{"size", 30}, {"font_family", "English"}}}}},
                  {"ru", {{"small", {{"size", 13}, {"font_family", "Russian"}}}}}}}}}});
        QCOMPARE(design()->basic().styleSmall12().fontFamily, std::string("Russian"));
        QCOMPARE(design()->basic().styleSmall12().fontSize, std::optional(13.0));
        const QStringList lines = consoleBufferLines();
        QVERIFY(!lines.filter("languageCode[ru]").isEmpty());
        // The filter matches the logged text literally, the run of spaces included, so the message
        // and this string must change together. Exactly one match means the en entry, which names
        // the same key, caused no replacement.
        const QStringList swaps = lines.filter("Замена key[small]     [");
        QCOMPARE(swaps.size(), 1);
        // The line must show the old value before the arrow and the new one after it. The size
        // given as 13 is written as 13.0 because it is held as a floating-point number, and the
        // missing height appears as null.
        QVERIFY2(
            swaps[0].contains(R"("font_family":"Old")") &&
                swaps[0].contains(R"(] -> [{"size":13.0,"height":null,"font_family":"Russian")"),
            qPrintable(swaps[0]));
    }

    // A language override that is no text style for a colour role cannot be read: the load
    // fails and both the configuration and the design stay as they were.
    void unreadableLanguageOverrideKeepsEverything() {
        // Starts from a preset other than the default basic. The failing JSON names no preset, so
        // a half-applied load could not pass for the old state.
        load({{"preset", "modern"}});
        const std::string before = design()->designConfig().toJson().dump();
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError,
            load({{"design_config_basic",
                   {{"languages", {{"ru", {{"basic_1", {{"font_family", "X"}}}}}}}}}}));
        QCOMPARE(design()->designConfig().toJson().dump(), before);
        QCOMPARE(buildConfig()->getBuildConfig().generalConfig.designConfig.preset(),
                 std::optional<std::string>("modern"));
    }

    void debugOverridesPostDesignUpdate() {
        load({{"preset", "classic"}});
        QVERIFY(design()->isClassic());
        // Each setter call rebuilds the design and posts exactly one event, so the expected count
        // goes 1, 2, 3 through this test.
        design()->setDesignConfigType("modern");
        QVERIFY(design()->isModern());
        QCOMPARE(m_designUpdates, 1);
        // nullopt removes the override instead of choosing a preset, so the build configuration's
        // classic comes back.
        design()->setDesignConfigType(std::nullopt);
        QVERIFY(design()->isClassic());
        QCOMPARE(m_designUpdates, 2);
        design()->setDesignConfigColor("light");
        QVERIFY(design()->isLight());
        QCOMPARE(color("basic_1"), 0xFF080808u);
        QCOMPARE(m_designUpdates, 3);
        load({{"preset", "basic"}});  // overrides survive a new configuration; no event
        QVERIFY(design()->isBasic() && design()->isLight());
        QCOMPARE(m_designUpdates, 3);
    }

    void useDefaultConfigIgnoresTheBuildConfiguration() {
        // The flag is stored before the load because the rebuild started by the load has to see it
        // already set.
        ServiceRegistry::instance().get<ToolsStorage>()->putBool(
            ServiceMirvelDesign::keyUseDefaultConfig, true);
        load({{"preset", "classic"}, {"color_styles", {{"general", "#ff00aa00"}}}});
        QVERIFY(design()->isBasic());
        QCOMPARE(color("general"), 0xFFFF1E1Eu);
        design()->setDesignConfigType("modern");  // the debug overrides still apply
        QVERIFY(design()->isModern());
        ServiceRegistry::instance().get<ToolsStorage>()->putBool(
            ServiceMirvelDesign::keyUseDefaultConfig, false);
        // This call both removes the preset override and rebuilds with the flag now off. The
        // classic preset and its green general colour return, so the ignored build configuration
        // was kept, not discarded.
        design()->setDesignConfigType(std::nullopt);
        QVERIFY(design()->isClassic());
        QCOMPARE(color("general"), 0xFF00AA00u);
    }

    void layeringIsShallow() {
        // Earlier maps win and nested objects are not combined: "b" stays {"x":1} without y, "a"
        // stays 1 rather than 2, and only "c" comes from the last map. The expected text also
        // fixes the key order, which is that of first appearance.
        const Json merged =
            ServiceMirvelDesign::_mergeMaps({Json{{"b", {{"x", 1}}}, {"a", 1}}, Json::object(),
                                             Json{{"c", 3}, {"b", {{"y", 2}}}, {"a", 2}}});
        QCOMPARE(merged.dump(), std::string(R"({"b":{"x":1},"a":1,"c":3})"));

        // The build configuration's section replaces the default layer's one as a whole.
        load({{"design_config_basic", {{"general", "#ff111111"}}}});
        QCOMPARE(color("general"), 0xFF111111u);
        QVERIFY(design()->isBasic());  // "preset" still comes from the default layer
    }

    void switchesPerPreset_data() {
        QTest::addColumn<Json>("designJson");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<double>("divider");
        // The style size before the font factor. It differs by preset although the accessor is
        // called styleBasic60 in all three: classic gives 50.
        QTest::addColumn<double>("basicStyleSize");
        QTest::newRow("basic") << Json{{"preset", "basic"}} << 0 << 1.0 << 60.0;
        QTest::newRow("classic") << Json{{"preset", "classic"}} << 1 << 1.5 << 50.0;
        QTest::newRow("modern") << Json{{"preset", "modern"}} << 2 << 2.0 << 60.0;
        QTest::newRow("unknown preset counts as basic")
            << Json{{"preset", "retro"}} << 0 << 1.0 << 60.0;
    }
    void switchesPerPreset() {
        QFETCH(Json, designJson);
        QFETCH(int, chosen);
        QFETCH(double, divider);
        QFETCH(double, basicStyleSize);
        load(designJson);
        // The factor scales text only. Classic's size becomes 50 * 1.5 = 75, while its divider
        // below stays at 1.5.
        design()->setFontFactor([] { return 1.5; });
        // The free functions configSwitch and textSwitch find the design through the registry, so
        // they must agree with the preset that load has just made active.
        const int got = configSwitch([](const DesignConfigBasic&) { return 0; },
                                     [](const DesignConfigClassic&) { return 1; },
                                     [](const DesignConfigModern&) { return 2; });
        QCOMPARE(got, chosen);
        QCOMPARE(design()->dividerSize(), divider);
        const TextStyle style =
            textSwitch([](const DesignConfigBasic& b) { return b.styleBasic60(); },
                       [](const DesignConfigClassic& c) { return c.styleBasic60(); },
                       [](const DesignConfigModern& m) { return m.styleBasic60(); });
        QCOMPARE(style.fontSize, std::optional(basicStyleSize * 1.5));
    }

    void textSwitchWithoutSizeUses14() {
        // The override replaces the whole style, so its missing size leaves none to scale.
        // textSwitch then starts from 14, and the factor of 2 gives 28.
        load({{"design_config_basic", {{"small", {{"font_family", "NoSize"}}}}}});
        design()->setFontFactor([] { return 2.0; });
        const TextStyle style = design()->textSwitch("small", "small", "small");
        QCOMPARE(style.fontFamily, std::string("NoSize"));
        QCOMPARE(style.fontSize, std::optional(28.0));
        QCOMPARE(design()->textSwitch("small_2", "small_2", "small_2").fontSize,
                 std::optional(28.0));
    }
};

// A core application is enough, as the tests open no window. The moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DesignServiceTest)
#include "designservicetest.moc"
