// The design configuration records: value encodings, the full JSON round trip, strict types,
// the built-in palettes and text styles, and the section helpers.

#include <QtTest>
#include <fstream>

#include "app/branding/design/ColorConverterNullable.h"
#include "app/branding/design/DesignConfig.h"
#include "app/branding/design/DesignConfigBasic.h"
#include "app/branding/design/DesignConfigClassic.h"
#include "app/branding/design/DesignConfigModern.h"
#include "app/branding/design/DoubleNullableStringConverter.h"
#include "app/branding/design/TextStyleConverter.h"
#include "testsupport/LogCapture.h"
#include "testsupport/SourcePaths.h"

using namespace vitrel::app::branding;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

// QtTest moves table values through QVariant, so the columns of type Json below rely on this
// registration. The macro has to stand at global scope and ahead of the first addColumn<Json>.
Q_DECLARE_METATYPE(Json)

namespace {

// The name is relative to the design/ fixture folder. The text is parsed anew on each call, so a
// test may alter its copy without touching what another test or row sees.
Json readFixture(const char* name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("design/") + name));
}

// The tables store plain doubles, so absence needs a number no row uses as a real value. It is
// written and tested as the same constant, which makes the exact == in opt() reliable.
constexpr double kNone = -1e9;  // "no value" in the tables below

// Turns a table cell back into what the records hold: 0.4 gives optional(0.4), kNone gives an
// empty optional. An empty expectation therefore checks that the field is absent, not that it is
// zero.
std::optional<double> opt(double v) {
    return v == kNone ? std::nullopt : std::optional(v);
}

// The built-in records of a preset: the default record, the light and the dark palette.
std::vector<std::shared_ptr<DesignConfigSection>> allRecordsOf(std::string_view preset) {
    // The order default, light, dark is relied on by builtInColours, which picks the records by
    // index. The shared base pointer lets one test body ask records of different types by role
    // name.
    if (preset == "basic")
        return {std::make_shared<DesignConfigBasic>(),
                std::make_shared<DesignConfigBasicOptional>(DesignConfigBasicOptional::light()),
                std::make_shared<DesignConfigBasicOptional>(DesignConfigBasicOptional::dark())};
    if (preset == "classic")
        return {std::make_shared<DesignConfigClassic>(),
                std::make_shared<DesignConfigClassicOptional>(DesignConfigClassicOptional::light()),
                std::make_shared<DesignConfigClassicOptional>(DesignConfigClassicOptional::dark())};
    // Any preset name other than "basic" and "classic" ends up here, so a misspelt name in a table
    // would be checked against the modern records rather than rejected.
    return {std::make_shared<DesignConfigModern>(),
            std::make_shared<DesignConfigModernOptional>(DesignConfigModernOptional::light()),
            std::make_shared<DesignConfigModernOptional>(DesignConfigModernOptional::dark())};
}

}  // namespace

// Checks the design configuration from its smallest parts upwards: single colours, numbers and
// text styles, then whole configurations read from JSON and written back, then the built-in
// presets and the helpers that merge sections. QtTest runs a slot ending in _data first and then
// calls the slot of the same name once per row, fetching columns by name. The class has no fields,
// so tests share no state. Bad input falls into two groups here: some values throw
// JsonFormatError, others are merely left out, and many rows exist to pin which group a value
// belongs to.
class DesignConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colourReading_data() {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("fails");
        // A 64-bit column holds every 32-bit colour as a non-negative number and leaves -1 free.
        // In a signed 32-bit column, opaque white 0xFFFFFFFF would itself be -1.
        QTest::addColumn<qint64>("expected");  // -1: no colour
        QTest::newRow("six digits with #") << Json("#FF0000") << false << qint64(0xFFFF0000);
        // Six digits carry no alpha, so the colour becomes opaque: 1e1e1e turns into 0xFF1E1E1E.
        // The # is optional.
        QTest::newRow("six digits") << Json("1e1e1e") << false << qint64(0xFF1E1E1E);
        // With eight digits the alpha comes first, so 80 is the alpha and FF0000 the red.
        QTest::newRow("eight digits keep alpha") << Json("80FF0000") << false << qint64(0x80FF0000);
        QTest::newRow("eight digits with #") << Json("#00ff0001") << false << qint64(0x00FF0001);
        QTest::newRow("null is no colour") << Json() << false << qint64(-1);
        // A digit outside 0-9 and A-F throws, unlike a wrong number of valid digits, which yields
        // no colour. Failing rows need some value in the last column, but it is not compared.
        QTest::newRow("not hexadecimal") << Json("#GG0000") << true << qint64(0);
        QTest::newRow("short form") << Json("#FFF") << false << qint64(0xFFFFFFFF);
        // Here alpha is the last digit, the reverse of the eight-digit form. F, 0, 0, 8 double to
        // FF, 00, 00, 88, and the 88 moves to the front: 0x88FF0000.
        QTest::newRow("short form, alpha last") << Json("#F008") << false << qint64(0x88FF0000);
        // Hexadecimal, but no colour: left out (with a warning), not read as a number.
        QTest::newRow("five digits") << Json("#12345") << false << qint64(-1);
        // A JSON number is refused even when its value would make a plausible colour.
        QTest::newRow("number") << Json(0xFF0000) << true << qint64(0);
    }
    void colourReading() {
        QFETCH(Json, json);
        QFETCH(bool, fails);
        QFETCH(qint64, expected);
        if (fails) {
            // The exception type is part of the check: a different exception fails the row too.
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, ColorConverterNullable::fromJson(json));
            return;
        }
        auto color = ColorConverterNullable::fromJson(json);
        // Presence is compared first, so an unexpected colour or a missing one is reported as
        // such. The value is looked at only when there is one, which skips the -1 rows.
        QCOMPARE(color.has_value(), expected >= 0);
        if (color) QCOMPARE(qint64(*color), expected);
    }

    void colourWriting() {
        // Writing uses one form: #, lower case, eight digits with alpha first. A colour read as
        // "1e1e1e" therefore comes back as "#ff1e1e1e", equal in value but not in text.
        QCOMPARE(ColorConverterNullable::toJson(0xFF1E1E1E), Json("#ff1e1e1e"));
        // Pins the zero padding: a fully transparent colour with small components must still give
        // eight digits, or it would be read back as another form.
        QCOMPARE(ColorConverterNullable::toJson(0x00000A0B), Json("#00000a0b"));
        QVERIFY(ColorConverterNullable::toJson(std::nullopt).is_null());
    }

    void numberReading_data() {
        QTest::addColumn<Json>("json");
        QTest::addColumn<double>("expected");  // kNone: absent
        QTest::newRow("integer") << Json(12) << 12.0;
        QTest::newRow("real") << Json(12.25) << 12.25;
        // Spaces are dropped before the number is parsed, so "1 234.5" gives 1234.5.
        QTest::newRow("spaces between digits") << Json("1 234.5") << 1234.5;
        // A comma is not taken as a decimal point, and the text is not cut to 12 either.
        // Unreadable numbers give an absent value and no exception, in contrast to unreadable
        // colours.
        QTest::newRow("decimal comma") << Json("12,5") << kNone;
        QTest::newRow("words") << Json("twelve") << kNone;
        QTest::newRow("null") << Json() << kNone;
        // A boolean counts as absent and is not converted to 1.
        QTest::newRow("boolean") << Json(true) << kNone;
    }
    void numberReading() {
        QFETCH(Json, json);
        QFETCH(double, expected);
        // Optionals are compared with plain ==, without the tolerance QCOMPARE applies to bare
        // doubles, so the parsed value has to match exactly.
        QCOMPARE(DoubleNullableStringConverter::fromJson(json), opt(expected));
    }

    void textStyleReadAndWrite() {
        const Json json = {
            {"size", 20}, {"letter_spacing", 2}, {"font_family", "fonts/brand/Inter-Bold.v2.ttf"}};
        const TextStyle style = TextStyleConverter::fromJson(json);
        QCOMPARE(style.fontSize, std::optional(20.0));
        // letter_spacing in JSON is a percentage of the size, while the style holds the absolute
        // result: 20 * 2 / 100 = 0.4.
        QCOMPARE(style.letterSpacing, std::optional(0.4));
        // The family is reduced from a path to a bare name: the folders go, and so does everything
        // from the first dot of the file name, here ".v2.ttf".
        QCOMPARE(style.fontFamily, std::string("Inter-Bold"));
        QCOMPARE(style.fontFamilyFallback, std::vector<std::string>{"Pragmatica"});
        QVERIFY(style.fontVariations.empty());
        QVERIFY(!style.height);

        // Writing turns the spacing back into a percentage, 0.4 / 20 * 100 = 2.0. An absent height
        // is written as null, whereas absent weight and width leave no key at all. The family path
        // is not restored. Comparing the dumped text also fixes the key order.
        const Json written = TextStyleConverter::toJson(style);
        QCOMPARE(
            written.dump(),
            std::string(
                R"({"size":20.0,"height":null,"font_family":"Inter-Bold","letter_spacing":2.0})"));

        // The weight goes through the same space-dropping number reading, so "6 00" is 600. The
        // axes come out as wght before wdth although the JSON names width first, and the vector
        // comparison depends on that order.
        const TextStyle axes = TextStyleConverter::fromJson(
            {{"width", 80}, {"weight", "6 00"}, {"font_family", "A"}, {"letter_spacing", 5}});
        QCOMPARE(axes.fontVariations, (std::vector<FontVariation>{{"wght", 600}, {"wdth", 80}}));
        // The percentage has nothing to apply to here, so the 5 is dropped instead of being kept
        // as an absolute spacing.
        QVERIFY(!axes.letterSpacing);  // no size, no spacing
        QCOMPARE(TextStyleConverter::toJson(axes)["weight"], Json(600.0));
    }

    void textStyleFailures_data() {
        QTest::addColumn<Json>("json");
        // The family is the one required key among those tried: the style above was read without a
        // size, while this one fails without a family.
        QTest::newRow("no family") << Json{{"size", 12}};
        QTest::newRow("family not a text") << Json{{"size", 12}, {"font_family", 5}};
        QTest::newRow("not an object") << Json("Inter");
    }
    void textStyleFailures() {
        QFETCH(Json, json);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, TextStyleConverter::fromJson(json));
    }

    // Every key, the carried ones and two unknown ones included, is written back as it was read.
    void fullConfigurationRoundTrip() {
        const Json fixture = readFixture("full_design_config.json");
        const DesignConfig config = DesignConfig::fromJson(fixture);
        const Json written = config.toJson();
        QCOMPARE(written.size(), fixture.size());
        // This loop is for diagnosis: it names the first key that was lost or changed, which the
        // whole-document comparison after it would not. contains() runs before the lookup because
        // indexing a const Json with a missing key is not allowed.
        for (auto it = fixture.begin(); it != fixture.end(); ++it)
            QVERIFY2(written.contains(it.key()) && written[it.key()] == it.value(),
                     it.key().c_str());
        QVERIFY(written == fixture);  // same keys, same order
        // Reading the output again must give an equal record, so equality is checked on the parsed
        // form as well as on the JSON.
        QVERIFY(DesignConfig::fromJson(written) == config);

        // Unknown keys are kept aside rather than dropped, which is what lets the comparison above
        // succeed for them.
        QCOMPARE(config.unknownFields().size(), std::size_t(2));
        QCOMPARE(config.color("preloader_tone"), std::optional(0xCC000000u));
        QCOMPARE(config.number("rounded_card_margin"), std::optional(8.5));
        QCOMPARE(config.tapbarSettings()->at(1).order, std::int64_t(2));
        // The schedule is an ordered list of name and entry pairs, so entries are reached by
        // position and the JSON order is preserved.
        QCOMPARE(config.categorySchedule()->at(1).second.from, std::string("12:00"));
        QCOMPARE(config.colorTheme(), std::optional(ColorTheme::light));
        QCOMPARE(config.designConfigBasic()->color("general"), std::optional(0xFFD32F2Fu));
        QCOMPARE(config.designConfigBasic()->style("small")->letterSpacing, std::optional(0.48));
        QVERIFY(config.isBasic() && !config.isClassic() && !config.isModern());
    }

    // A value of the wrong type anywhere makes the whole configuration unreadable.
    void wrongTypeDeepInside_data() {
        // Each pointer is a JSON Pointer into the fixture; a numeric part such as the 1 in
        // /tapbar_settings/1/order indexes a list from zero.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<Json>("value");
        QTest::newRow("text key holding a number") << "/preset" << Json(3);
        QTest::newRow("section style family")
            << "/design_config_basic/small/font_family" << Json(5);
        QTest::newRow("section colour not hex")
            << "/design_config_classic/dark_2" << Json("#zz0000");
        QTest::newRow("language entry not a style")
            << "/design_config_basic/languages/ru/small" << Json("#ffffff");
        // Container types are strict even when empty: an empty list does not pass for an empty
        // object, and the button bar row checks the opposite direction.
        QTest::newRow("languages not an object")
            << "/design_config_modern/languages" << Json::array();
        QTest::newRow("colour styles entry") << "/color_styles/general" << Json(1);
        QTest::newRow("font styles entry") << "/font_styles/title" << Json::array();
        QTest::newRow("maps text") << "/maps/api_key" << Json(false);
        QTest::newRow("record holding a list") << "/questionnaire" << Json::array();
        // The tab order does not get the lenient number reading used for sizes: the text "2" is an
        // error here.
        QTest::newRow("tapbar order text") << "/tapbar_settings/1/order" << Json("2");
        QTest::newRow("schedule entry") << "/category_schedule/lunch" << Json("12-16");
        QTest::newRow("onboarding element") << "/onboarding/start/1" << Json(3);
        QTest::newRow("button bar not a list") << "/button_bar_settings" << Json::object();
        QTest::newRow("service products element") << "/service_products/0" << Json::object();
        QTest::newRow("colour field number") << "/level_2" << Json(0xC0C0C0);
    }
    void wrongTypeDeepInside() {
        QFETCH(QString, pointer);
        QFETCH(Json, value);
        Json json = readFixture("full_design_config.json");
        // Only this one value differs from a fixture that reads successfully in other tests, so
        // the exception can be blamed on it. Assigning through a pointer creates missing keys
        // instead of failing, so the paths must be kept in step with the fixture.
        json[Json::json_pointer(pointer.toStdString())] = value;
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, DesignConfig::fromJson(json));
    }

    // The short forms are read as CSS reads them; a colour of another length is left out with a
    // line naming it, and everything else of the brand stays.
    void shortAndMistypedColours() {
        // The capture has to exist before fromJson runs, because the warnings are produced while
        // reading.
        vitrel::testsupport::LogCapture log;
        const Json fixture = readFixture("full_design_config.json");
        Json json = fixture;
        json["design_config_classic"]["dark_2"] = "#FFF";
        json["level_2"] = "#F008";
        json["color_styles"]["general"] = "#12345";
        // Seven digits match none of the accepted lengths of 3, 4, 6 or 8.
        json["design_config_basic"]["basic_1"] = "#1234567";
        const DesignConfig config = DesignConfig::fromJson(json);

        QCOMPARE(config.designConfigClassic()->color("dark_2"), std::optional(0xFFFFFFFFu));
        QCOMPARE(config.color("level_2"), std::optional(0x88FF0000u));
        QVERIFY(!config.colorStyles()->get("general"));
        QVERIFY(!config.designConfigBasic()->color("basic_1"));
        // The warning names the colour by its dotted path in quotes. Searching with the quotes
        // included finds the full path, and exactly one line is expected for each.
        for (const char* key : {"color_styles.general", "design_config_basic.basic_1"}) {
            const auto lines = log.messages("\"" + std::string(key) + "\"");
            QCOMPARE(lines.size(), std::size_t(1));
        }
        // Two in total shows that the valid short forms "#FFF" and "#F008" cause no warning.
        QCOMPARE(log.matching("of the design configuration left out").size(), std::size_t(2));

        // The rest reads as it would without the mistakes.
        Json expected = DesignConfig::fromJson(fixture).toJson();
        // Both sides have gone through the same read and write, so differences of notation cancel
        // out. The clean fixture is read only after the log checks and cannot affect their counts.
        Json written = config.toJson();
        // The four altered colours differ on purpose and are removed from both documents. Erasing
        // a key that is not there does nothing, so it does not matter how a left-out colour is
        // written.
        for (Json* j : {&expected, &written}) {
            j->erase("level_2");
            (*j)["design_config_classic"].erase("dark_2");
            (*j)["color_styles"].erase("general");
            (*j)["design_config_basic"].erase("basic_1");
        }
        QVERIFY(written == expected);
    }

    void lenientValues() {
        // None of these values throws, although each is unusable or odd. The nested braces after
        // tapbar_settings build a list holding one object with only an order.
        const DesignConfig config =
            DesignConfig::fromJson({{"color_theme", "sepia"},
                                    {"rounded_card", "12,5"},
                                    {"preset", nullptr},
                                    {"tapbar_settings", {{{"order", -2.9}}}}});
        QVERIFY(!config.colorTheme());
        QVERIFY(!config.number("rounded_card"));
        QVERIFY(!config.preset() && !config.isBasic());
        // The fraction is cut towards zero: -2.9 becomes -2, where rounding down would give -3.
        QCOMPARE(config.tapbarSettings()->front().order, std::int64_t(-2));
        // Fields that could not be read leave no key behind, so the theme, the card radius text
        // and the null preset vanish. The tab entry is written in full, with empty texts for the
        // keys it lacked.
        QCOMPARE(
            config.toJson().dump(),
            std::string(
                R"({"tapbar_settings":[{"deeplink":"","icon":"","icon_active":"","order":-2}]})"));
    }

    void defaultUpperCase_data() {
        QTest::addColumn<Json>("caps");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << Json("yes") << true;
        QTest::newRow("ON") << Json("ON") << true;
        // The flag is accepted as text, number or boolean; "ON" above also shows that letter case
        // does not matter.
        QTest::newRow("1") << Json(1) << true;
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("off") << Json("off") << false;
        QTest::newRow("0") << Json(0) << false;
        QTest::newRow("false") << Json(false) << false;
        // Upper case is the fallback, so only a recognised negative value switches it off. A typo
        // leaves it on.
        QTest::newRow("unrecognised") << Json("sometimes") << true;
        // This row passes an explicit null under "caps", since the body puts the key in
        // regardless.
        QTest::newRow("absent") << Json() << true;
    }
    void defaultUpperCase() {
        QFETCH(Json, caps);
        QFETCH(bool, expected);
        QCOMPARE(DesignConfig::fromJson({{"caps", caps}}).isDefaultUpperCase(), expected);
    }

    void productImageShape() {
        QCOMPARE(
            DesignConfig::fromJson({{"product_image_shape", "rectangle"}}).getProductImageShape(),
            ProductImageShape::rectangle);
        // The name is matched case-sensitively, so "Rectangle" is not recognised and falls back to
        // square, as does a configuration without the key.
        QCOMPARE(
            DesignConfig::fromJson({{"product_image_shape", "Rectangle"}}).getProductImageShape(),
            ProductImageShape::square);
        QCOMPARE(DesignConfig().getProductImageShape(), ProductImageShape::square);
    }

    void builtInColours_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("byDefault");
        QTest::addColumn<uint>("light");
        QTest::addColumn<uint>("dark");
        // d, l and k stand for the default, light and dark columns, in that order.
        struct Row {
            const char* preset;
            const char* key;
            uint d, l, k;
        };
        // In these rows the classic defaults equal the dark palette, while basic and modern follow
        // the light one, except for basic plain_1 and modern process. Near twins such as
        // 0xFF42AF00 and 0xFF43AF00 are separate values, so a colour should not be copied from its
        // neighbour when a palette changes.
        const Row rows[] = {
            {"basic", "plain_1", 0xFFFFFFFFu, 0xFFFEFEFEu, 0xFF000000u},
            {"basic", "plain_2", 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu},
            {"basic", "basic_1", 0xFFF8F8F8u, 0xFFF8F8F8u, 0xFF202020u},
            {"basic", "basic_2", 0xFFD8D8D8u, 0xFFD8D8D8u, 0xFF646464u},
            {"basic", "basic_3", 0xFF101010u, 0xFF101010u, 0xFFF8F8F8u},
            {"basic", "dark_1", 0xFF606060u, 0xFF606060u, 0xFF606060u},
            {"basic", "superdark", 0xFF383838u, 0xFF383838u, 0xFF383838u},
            {"basic", "light", 0xFF202020u, 0xFF202020u, 0xFFD8D8D8u},
            {"basic", "general", 0xFFFF1E1Eu, 0xFFFF1E1Eu, 0xFFFF4040u},
            {"basic", "general_v2", 0xFF008D42u, 0xFF008D42u, 0xFF008D42u},
            {"basic", "secondary", 0xFFFEC001u, 0xFFFEC001u, 0xFFD4A000u},
            {"basic", "secondary_v2", 0xFFFE9901u, 0xFFFE9901u, 0xFFFE9901u},
            {"basic", "green", 0xFF43AF00u, 0xFF43AF00u, 0xFF43AF00u},
            {"basic", "error", 0xFFFF1E1Eu, 0xFFFF1E1Eu, 0xFFFF1E1Eu},
            {"basic", "success", 0xFF42AF00u, 0xFF42AF00u, 0xFF43AF00u},
            {"basic", "hint", 0xFFFFF1DCu, 0xFFFFF1DCu, 0xFF505050u},
            {"basic", "process", 0xFFFEC001u, 0xFFFEC001u, 0xFFFEC001u},
            {"classic", "basic_1", 0xFFF8F8F8u, 0xFF080808u, 0xFFF8F8F8u},
            {"classic", "basic_2", 0xFFD8D8D8u, 0xFF303030u, 0xFFD8D8D8u},
            {"classic", "basic_3", 0xFF080808u, 0xFFF8F8F8u, 0xFF080808u},
            {"classic", "dark_1", 0xFF808080u, 0xFF808080u, 0xFF808080u},
            {"classic", "dark_2", 0xFF686868u, 0xFF686868u, 0xFF686868u},
            {"classic", "superdark", 0xFF303030u, 0xFFD8D8D8u, 0xFF303030u},
            {"classic", "plain_1", 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u},
            {"classic", "general", 0xFFD1B155u, 0xFF977C2Cu, 0xFFD1B155u},
            {"classic", "secondary", 0xFF625225u, 0xFF625225u, 0xFF625225u},
            {"classic", "tertiary", 0xFFF4B500u, 0xFFF4B500u, 0xFFF4B500u},
            {"classic", "hint", 0xFFFFF1DCu, 0xFFFCFCFCu, 0xFFFFF1DCu},
            {"classic", "error", 0xFFD15555u, 0xFFD15555u, 0xFFD15555u},
            {"classic", "success", 0xFF51CF5Eu, 0xFF51CF5Eu, 0xFF51CF5Eu},
            {"classic", "process", 0xFFFFDC60u, 0xFFCD9800u, 0xFFFFDC60u},
            {"modern", "basic_1", 0xFFF0F0F0u, 0xFFF0F0F0u, 0xFF202020u},
            {"modern", "basic_2", 0xFFD0D0D0u, 0xFFD0D0D0u, 0xFFD0D0D0u},
            {"modern", "basic_3", 0xFF202020u, 0xFF202020u, 0xFFF0F0F0u},
            {"modern", "plain_1", 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu},
            {"modern", "general", 0xFFFF6060u, 0xFFFF6060u, 0xFF490606u},
            {"modern", "secondary", 0xFFFFDC60u, 0xFFFFDC60u, 0xFFCB552Au},
            {"modern", "tertiary", 0xFFFFEEB1u, 0xFFFFEEB1u, 0xFFFFEEB1u},
            {"modern", "dark_1", 0xFF583030u, 0xFF583030u, 0xFFA34522u},
            {"modern", "green", 0xFF00740Cu, 0xFF00740Cu, 0xFF00740Cu},
            {"modern", "error", 0xFF7F0000u, 0xFF7F0000u, 0xFFFF4343u},
            {"modern", "success", 0xFF027F00u, 0xFF027F00u, 0xFF037F00u},
            {"modern", "process", 0xFF5F4E11u, 0xFFD8B845u, 0xFFAB900Au},
            {"modern", "hint", 0xFFFFF1DCu, 0xFFFFF1DCu, 0xFF981F1Fu},
        };
        // The row name, such as "basic plain_1", identifies a failure and can be used to run that
        // row alone. The values must be streamed in the order the columns were added.
        for (const Row& r : rows)
            QTest::addRow("%s %s", r.preset, r.key)
                << QString(r.preset) << QString(r.key) << r.d << r.l << r.k;
    }
    void builtInColours() {
        QFETCH(QString, preset);
        QFETCH(QString, key);
        QFETCH(uint, byDefault);
        QFETCH(uint, light);
        QFETCH(uint, dark);
        const std::string p = preset.toStdString(), k = key.toStdString();
        const auto records = allRecordsOf(p);
        // Indexes 0, 1 and 2 are the default, light and dark records from allRecordsOf. The cast
        // gives both sides of QCOMPARE the same optional type.
        QCOMPARE(records[0]->color(k), std::optional(std::uint32_t(byDefault)));
        QCOMPARE(records[1]->color(k), std::optional(std::uint32_t(light)));
        QCOMPARE(records[2]->color(k), std::optional(std::uint32_t(dark)));
    }

    // The defaults and both palettes of a preset carry the same built-in styles.
    void builtInTextStyles_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("wght");
        QTest::addColumn<double>("wdth");
        struct Row {
            const char* preset;
            const char* role;
            const char* family;
            double size, ls, h, w, wd;
        };
        // Spacing is absolute here, not a percentage: classic medium has 0.4 at size 20, which is
        // 2 percent. The long heights are fractions over the font size written to full precision,
        // such as 17/14 for 1.2142857142857142 and 90/110 for 0.8181818181818182; shortening them
        // would break the exact comparison. kNone marks a style that has no spacing or no axes.
        const Row rows[] = {
            {"basic", "small", "Pragmatica", 12, 0.48, 1.25, 450, 90},
            {"basic", "small_2", "Pragmatica", 14, 0.24, 1.2142857142857142, 600, 80},
            {"basic", "g_small_2", "Pragmatica", 16, 0.32, 1.125, 600, 80},
            {"basic", "medium", "Pragmatica", 20, 0.4, 1.0, 600, 80},
            {"basic", "basic", "Pragmatica", 60, -0.6, 0.8333333333333334, 700, 50},
            {"basic", "big", "Pragmatica", 100, -2.0, 0.8, 700, 50},
            {"basic", "name", "Pragmatica", 40, -0.4, 0.875, 700, 50},
            {"classic", "small", "Pragmatica", 12, 0.48, 1.25, 550, 90},
            {"classic", "small_2", "Pragmatica", 14, 0.42, 1.0714285714285714, 500, 90},
            {"classic", "medium", "Pragmatica", 20, 0.4, 1.0, 600, 80},
            {"classic", "name", "Helsa Display", 50, -1.0, 1.0, kNone, kNone},
            {"classic", "basic", "Pragmatica", 50, -0.5, 1.0, 378, 65},
            {"classic", "big", "Helsa Display", 110, -2.2, 0.8181818181818182, kNone, kNone},
            {"classic", "title", "Helsa Display", 70, -1.4, 0.8571428571428571, 400, 60},
            {"modern", "small", "Pragmatica", 12, 0.48, 1.25, 550, 90},
            {"modern", "small_2", "Pragmatica", 14, 0.56, 1.0714285714285714, 650, 80},
            {"modern", "medium", "Pragmatica", 20, 0.8, 1.0, 650, 80},
            {"modern", "name", "Pragmatica", 42, kNone, 0.9523809523809523, 800, 60},
            {"modern", "basic", "Pragmatica", 60, kNone, 0.8333333333333334, 800, 60},
            {"modern", "big", "Pragmatica", 100, -1.0, 0.8, 760, 55},
        };
        for (const Row& r : rows)
            QTest::addRow("%s %s", r.preset, r.role)
                << QString(r.preset) << QString(r.role) << QString(r.family) << r.size << r.ls
                << r.h << r.w << r.wd;
    }
    void builtInTextStyles() {
        QFETCH(QString, preset);
        QFETCH(QString, role);
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(double, spacing);
        QFETCH(double, height);
        QFETCH(double, wght);
        QFETCH(double, wdth);
        // The expected axes are built in the order the records use, wght then wdth. A kNone cell
        // adds nothing, so classic name and big expect an empty list rather than zero-valued axes.
        std::vector<FontVariation> axes;
        if (wght != kNone) axes.push_back({"wght", wght});
        if (wdth != kNone) axes.push_back({"wdth", wdth});
        for (const auto& record : allRecordsOf(preset.toStdString())) {
            const auto& style = record->style(role.toStdString());
            // QVERIFY returns from the test on failure, which keeps the lines below from
            // dereferencing an empty optional.
            QVERIFY(style.has_value());
            QCOMPARE(style->fontFamily, family.toStdString());
            QCOMPARE(style->fontSize, std::optional(size));
            QCOMPARE(style->letterSpacing, opt(spacing));
            QCOMPARE(style->height, std::optional(height));
            QCOMPARE(style->fontVariations, axes);
            QCOMPARE(style->fontFamilyFallback, std::vector<std::string>{"Pragmatica"});
        }
    }

    void completeRecords() {
        // fromOptional of an empty section is exactly the default record.
        QVERIFY(DesignConfigBasic::fromOptional(DesignConfigBasicOptional()) ==
                DesignConfigBasic());
        QVERIFY(DesignConfigModern::fromOptional(DesignConfigModernOptional()) ==
                DesignConfigModern());
        // A default record has every role filled, while an empty optional section does not;
        // isComplete tells the two apart.
        QVERIFY(DesignConfigClassic().isComplete());
        QVERIFY(!DesignConfigClassicOptional().isComplete());
        // The complete record writes an empty languages object, whereas the light palette omits
        // the key. The two kinds of record therefore differ in JSON even where their colours
        // agree.
        QCOMPARE(DesignConfigBasic().toJson()["languages"], Json::object());
        QVERIFY(!DesignConfigBasicOptional::light().toJson().contains("languages"));

        // The section wins role by role; languages come along.
        const auto section = DesignConfigClassicOptional::fromJson(
            {{"general", "#ff010203"}, {"languages", {{"ru", {{"small", nullptr}}}}}});
        const auto complete = DesignConfigClassic::fromOptional(section);
        // general comes from the section and tertiary, which the section does not set, from the
        // classic defaults. The digits in an accessor name are part of the name only:
        // colorGeneralD1B155 returns the overriding colour.
        QCOMPARE(complete.colorGeneralD1B155(), 0xFF010203u);
        QCOMPARE(complete.colorTertiaryF4B500(), 0xFFF4B500u);
        // The 60 in styleBasic60 is not the size in this preset; classic gives the basic role a
        // size of 50.
        QCOMPARE(complete.styleBasic60().fontSize, std::optional(50.0));
        // A null style inside a language is kept as null and not dropped or filled from the
        // defaults.
        QCOMPARE(complete.languages()->dump(), std::string(R"({"ru":{"small":null}})"));
    }

    void copyWithColourAndFontStyles() {
        const auto light = DesignConfigBasicOptional::light();
        const auto colours =
            ColorStyles::fromJson({{"general", "#ff00ff00"}, {"dark_2", "#ff111111"}});
        // The result is a new section and light stays as it was, which is why light can serve as
        // the reference below.
        const auto changed = light.copyWithColorStyle(colours);
        QCOMPARE(changed.color("general"), std::optional(0xFF00FF00u));
        Json before = light.toJson(), after = changed.toJson();
        // light writes no languages key, so the key is taken out of the copy's JSON before
        // comparing. Assigning "general" on the other side replaces the value in place and leaves
        // the key order alone.
        after.erase("languages");
        before["general"] = "#ff00ff00";
        QVERIFY(after == before);  // nothing else changed; "dark_2" is not a basic role
        // Without colour styles the copy must equal its source.
        QVERIFY(light.copyWithColorStyle(std::nullopt) == light);

        const auto fonts = FontStyles::fromJson(
            {{"title", {{"font_family", "T"}}}, {"small", {{"size", 11}, {"font_family", "S"}}}});
        // Starting from an empty section shows that a font style can fill a role that had none,
        // not just replace one.
        const auto modern = DesignConfigModernOptional().copyWithFontStyle(fonts);
        QCOMPARE(modern.style("small")->fontFamily, std::string("S"));
        QVERIFY(!modern.style("title"));  // modern has no title role
        // The same font styles applied to classic do set the title, so the missing one above is
        // down to the roles modern knows and not to the input.
        QCOMPARE(DesignConfigClassicOptional().copyWithFontStyle(fonts).style("title")->fontFamily,
                 std::string("T"));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// must stay, because the Q_OBJECT class is defined in this source file and its generated code has
// to be compiled along with it.
QTEST_GUILESS_MAIN(DesignConfigTest)
#include "designconfigtest.moc"
