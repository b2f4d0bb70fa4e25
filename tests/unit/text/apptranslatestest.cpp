// Translation keys, their resolution to texts, the upper-case rule and the plural words.

#include <QTest>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/branding/design/BuildConfig.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/text/AppTranslates.h"
#include "app/branding/text/Plural.h"
#include "app/branding/text/Translate.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/branding/text/TranslatorService.h"
#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"

using namespace vitrel::app::branding;
using vitrel::support::format::Json;
using vitrel::support::registry::ServiceRegistry;

namespace {

// Registers the two services but loads no configuration into them. The "unset" rows of
// resolution_data call it alone for that state, while loadBuildConfig adds a configuration on top.
void registerBrandServices() {
    auto& registry = ServiceRegistry::instance();
    registry.registerLazySingleton<ServiceMirvelBuildConfig>(
        [] { return std::make_shared<ServiceMirvelBuildConfig>(); });
    registry.registerLazySingleton<ServiceMirvelDesign>(
        [] { return std::make_shared<ServiceMirvelDesign>(); });
}

/// Registers the build configuration and design services and makes the configuration current.
void loadBuildConfig(const Json& json) {
    registerBrandServices();
    // The configuration goes into the instance held by the registry, so code that looks the
    // service up afterwards sees it. The registration above must therefore come first.
    ServiceRegistry::instance().get<ServiceMirvelBuildConfig>()->setBuildConfig(
        BuildConfig::fromJson(json));
}

/// Registers a translation table read from the given file contents.
void registerTable(const QByteArray& contents) {
    // The path can stay empty because fill() below supplies the rows from memory and init() is not
    // called on this object.
    auto translate = std::make_shared<Translate>(std::filesystem::path());
    // The view carries the array's own length, so parsing does not depend on a closing NUL. An
    // error text in the parse result is not checked here, so tables passed in should be well
    // formed.
    translate->fill(
        TranslatorService::parse(std::string_view(contents.constData(), size_t(contents.size()))));
    ServiceRegistry::instance().registerSingleton<Translate>(translate);
}

}  // namespace

// Qt Test keeps each data cell as a QVariant-like typed value, so addColumn and QFETCH need the
// enum known to the meta-type system. The macro has to stand outside every namespace and ahead of
// the first such use.
Q_DECLARE_METATYPE(AppTranslates)

class AppTranslatesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and after each data row. The registry is shared
    // by the whole process, so without the reset a configuration or table from one row would still
    // be there for the next, and the "-" rows, which expect no services, would fail.
    void cleanup() { ServiceRegistry::instance().reset(); }

    void keysAreCompleteAndNamedOnce();
    void trickyDefaultTexts_data();
    void trickyDefaultTexts();
    void pluralCategory_data();
    void pluralCategory();
    void pluralPicksZeroOneTwoOutright();
    void pluralBonus_data();
    void pluralBonus();
    void upperCase();
    void resolution_data();
    void resolution();
    void pluralBonusFollowsOverrides();
    void upperCaseIfDefault_data();
    void upperCaseIfDefault();
};

// Checks the key list as a whole: its size, its two ends, a non-empty default text for each key,
// and a name that is unique and leads back to the same key.
void AppTranslatesTest::keysAreCompleteAndNamedOnce() {
    const auto& keys = allAppTranslates();
    // Adding or removing a key means changing this number. The two checks after it also pin which
    // key comes first and which last, so reordering the ends of the list fails too.
    QCOMPARE(keys.size(), size_t(48));
    QVERIFY(keys.front() == AppTranslates::errorUnknown);
    QVERIFY(keys.back() == AppTranslates::dialogPaymentSuccessMessageClientThanks);
    std::set<std::string_view> names;
    for (AppTranslates key : keys) {
        QVERIFY(!defaultText(key).empty());
        // insert() reports false in second when the name is already in the set, which is how two
        // keys with one name are caught. The name doubles as the failure message.
        QVERIFY2(names.insert(keyName(key)).second, std::string(keyName(key)).c_str());
        QVERIFY(appTranslatesFromName(keyName(key)) == key);
    }
    // Names are matched with exact case: "orderTitle" is a key, "OrderTitle" is not. An unknown or
    // empty name gives an empty result rather than some fallback key.
    QVERIFY(!appTranslatesFromName("OrderTitle"));
    QVERIFY(!appTranslatesFromName(""));
}

// Expected bytes are spelled out in hexadecimal where the character is invisible or easily
// confused: C2 A0 no-break space, E2 80 A8 line separator, E2 80 93 en dash, E2 84 96 "№".
void AppTranslatesTest::trickyDefaultTexts_data() {
    QTest::addColumn<AppTranslates>("key");
    QTest::addColumn<QByteArray>("text");
    using K = AppTranslates;
    // A hexadecimal escape swallows every hexadecimal digit that follows it. These literals work
    // because a Cyrillic letter, a percent sign or another escape comes next; a Latin a to f or a
    // digit there would have to go into a separate literal.
    QTest::newRow("line separator")
        << K::dialogConnectTitle << QByteArray("Подключить\xE2\x80\xA8терминал");
    QTest::newRow("line break and en dash")
        << K::dialogConnectMessage
        << QByteArray("Введите код, либо воспользуйтесь\nсканером QR\xE2\x80\x93кода");
    QTest::newRow("no-break space and place")
        << K::connectConfirmMessage
        << QByteArray("Вы хотите подключить терминал в\xC2\xA0ресторане %s?");
    // Differs from the connect message above in two small ways that are easy to "correct" by
    // mistake: an ordinary space before the last word but one, and no closing question mark.
    QTest::newRow("plain space, no question mark")
        << K::disconnectMessage << QByteArray("Вы хотите отключить терминал в ресторане %s");
    QTest::newRow("line break then no-break space")
        << K::connectSuccessTitle << QByteArray("Вы подключены\nк\xC2\xA0терминалу");
    QTest::newRow("numero sign, two places")
        << K::connectSuccessMessage
        << QByteArray("Терминал \xE2\x84\x96%s\xE2\x80\xA8в ресторане %s");
    QTest::newRow("hyphen") << K::errorUnknown << QByteArray("Что-то пошло не так");
    QTest::newRow("trailing comma") << K::profileGreeting << QByteArray("Привет,");
    QTest::newRow("recommendations")
        << K::recommendationsTitle << QByteArray("Рекомендуем\nпопробовать");
    QTest::newRow("leading place")
        << K::dialogPaymentSuccessMessageClientName << QByteArray("%s, вам начислено");
    QTest::newRow("exclamation") << K::dialogPaymentSuccessMessageAnonym
                                 << QByteArray("Спасибо за заказ!");
    QTest::newRow("bonus one") << K::pluralBonusOne << QByteArray("Балл");
    QTest::newRow("bonus few") << K::pluralBonusFew << QByteArray("Балла");
    QTest::newRow("bonus other") << K::pluralBonusOther << QByteArray("Баллов");
    QTest::newRow("pin title") << K::settingsPinTitle << QByteArray("Введите пинкод");
}

void AppTranslatesTest::trickyDefaultTexts() {
    QFETCH(AppTranslates, key);
    QFETCH(QByteArray, text);
    const std::string_view actual = defaultText(key);
    // Comparing bytes makes a plain space and a no-break space differ visibly in a failure. The
    // length comes from the view, since a string_view need not end in a NUL.
    QCOMPARE(QByteArray(actual.data(), qsizetype(actual.size())), text);
}

void AppTranslatesTest::pluralCategory_data() {
    QTest::addColumn<double>("count");
    QTest::addColumn<int>("category");
    // The categories travel as int, so the enum needs no meta-type declaration of its own and a
    // failure prints plain numbers.
    const int one = int(PluralCategory::One), few = int(PluralCategory::Few),
              many = int(PluralCategory::Many), other = int(PluralCategory::Other);
    QTest::newRow("0") << 0.0 << many;
    QTest::newRow("1") << 1.0 << one;
    QTest::newRow("2") << 2.0 << few;
    QTest::newRow("4") << 4.0 << few;
    QTest::newRow("5") << 5.0 << many;
    // The last two digits are considered before the last one: 11, 12 and 14 end in 1, 2 and 4 but
    // are many. The same holds for 111 and 112 further down, while 101 and 1001 end in 01 and are
    // one.
    QTest::newRow("11") << 11.0 << many;
    QTest::newRow("12") << 12.0 << many;
    QTest::newRow("14") << 14.0 << many;
    QTest::newRow("21") << 21.0 << one;
    QTest::newRow("22") << 22.0 << few;
    QTest::newRow("25") << 25.0 << many;
    QTest::newRow("101") << 101.0 << one;
    QTest::newRow("111") << 111.0 << many;
    QTest::newRow("112") << 112.0 << many;
    QTest::newRow("1001") << 1001.0 << one;
    // The sign plays no part: -21 is sorted like 21.
    QTest::newRow("-21") << -21.0 << one;
    // A fraction goes to other whatever its whole part is. 21.5 would be one if it were cut down
    // to 21 first.
    QTest::newRow("1.5") << 1.5 << other;
    QTest::newRow("21.5") << 21.5 << other;
    // Neither value has digits to look at, and converting either to an integer is undefined in
    // C++, so both are expected in other.
    QTest::newRow("NaN") << std::nan("") << other;
    QTest::newRow("infinity") << HUGE_VAL << other;
}

void AppTranslatesTest::pluralCategory() {
    QFETCH(double, count);
    QFETCH(int, category);
    QCOMPARE(int(pluralCategoryRu(count)), category);
}

// Six different words are passed in, so the result shows which argument was picked. Exactly 0, 1
// and 2 take their own word; the remaining counts go by the Russian category.
void AppTranslatesTest::pluralPicksZeroOneTwoOutright() {
    const auto pick = [](double count) {
        return QString::fromStdString(plural(count, "zero", "one", "two", "few", "many", "other"));
    };
    QCOMPARE(pick(0), QString("zero"));
    QCOMPARE(pick(1), QString("one"));
    // By category 2 would be few, so this proves that the exact match is tried first. 22 below
    // does get "few", because only the value 2 itself takes the "two" word.
    QCOMPARE(pick(2), QString("two"));
    QCOMPARE(pick(3), QString("few"));
    QCOMPARE(pick(21), QString("one"));
    QCOMPARE(pick(22), QString("few"));
    QCOMPARE(pick(10), QString("many"));
    QCOMPARE(pick(2.5), QString("other"));
}

void AppTranslatesTest::pluralBonus_data() {
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("word");
    // These counts reach the same default word by different routes: 0 through the zero text, 5 or
    // 111 through many, 1.5 and 0.5 through other. The number is also the row name, so a count
    // should appear in just one of the three lists.
    for (double n : {0.0, 5.0, 11.0, 12.0, 20.0, 25.0, 100.0, 111.0, 1.5, 0.5})
        QTest::newRow(QByteArray::number(n)) << n << QString("Баллов");
    for (double n : {1.0, 21.0, 101.0, 1001.0}) QTest::newRow(QByteArray::number(n)) << n << "Балл";
    for (double n : {2.0, 3.0, 4.0, 22.0, 24.0, 102.0})
        QTest::newRow(QByteArray::number(n)) << n << QString("Балла");
}

void AppTranslatesTest::pluralBonus() {
    QFETCH(double, count);
    QFETCH(QString, word);
    // The qualified name is required: inside the class, plain pluralBonus means the test slot,
    // which hides the function of the namespace. No services are registered here, so the built-in
    // words are used.
    QCOMPARE(QString::fromStdString(vitrel::app::branding::pluralBonus(count)), word);
}

void AppTranslatesTest::upperCase() {
    // The letter ё lies outside the contiguous Unicode range а to я, so a conversion that merely
    // shifts that range would miss it. The numero sign and the digit have no upper case and must
    // stay as they are.
    QCOMPARE(QString::fromStdString(toUpperCase("Заказ №5 для ёжика")),
             QString("ЗАКАЗ №5 ДЛЯ ЁЖИКА"));
    // Invisible separators survive.
    QCOMPARE(QString::fromStdString(toUpperCase("в\u00a0ресторане\u2028терминал")),
             QString::fromUtf8("В\u00a0РЕСТОРАНЕ\u2028ТЕРМИНАЛ"));
}

// The rows pin the order of sources: an override from the build configuration wins over the table,
// and the table wins over the built-in text. A source with no usable text is passed over, not
// shown as a blank.
void AppTranslatesTest::resolution_data() {
    // textsModel: "-" no build configuration service, "unset" a service with nothing loaded,
    // otherwise the "texts_model" JSON. table: the translation file, "-" for no table.
    QTest::addColumn<QString>("textsModel");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("expected");
    const QByteArray table("Ключ\tru\norderTitle\tЗаказ из таблицы\n");

    // Qt Test turns a bare literal into a QString cell, which suits the first and third columns.
    // The table column holds QByteArray, so even its "-" marker has to be wrapped.
    QTest::newRow("no services: default") << "-" << QByteArray("-") << "Заказ";
    QTest::newRow("configuration not loaded: default") << "unset" << QByteArray("-") << "Заказ";
    QTest::newRow("override object with ru")
        << R"({"orderTitle": {"ru": "Ваш заказ", "en": "Order"}})" << QByteArray("-")
        << "Ваш заказ";
    QTest::newRow("override text")
        << R"({"orderTitle": "Мой заказ"})" << QByteArray("-") << "Мой заказ";
    // An empty text counts as no override, both here and inside an object in the next row. With a
    // table present the search stops there instead, as the "empty override falls to table" row
    // shows.
    QTest::newRow("empty override text") << R"({"orderTitle": ""})" << QByteArray("-") << "Заказ";
    QTest::newRow("empty ru override")
        << R"({"orderTitle": {"ru": ""}})" << QByteArray("-") << "Заказ";
    QTest::newRow("object without ru")
        << R"({"orderTitle": {"en": "Order"}})" << QByteArray("-") << "Заказ";
    // A value that is neither text nor object is ignored. It is not turned into "5".
    QTest::newRow("number override") << R"({"orderTitle": 5})" << QByteArray("-") << "Заказ";
    QTest::newRow("other key overridden")
        << R"({"alertError": "Сбой"})" << QByteArray("-") << "Заказ";
    QTest::newRow("table over default") << "-" << table << "Заказ из таблицы";
    QTest::newRow("table with unloaded configuration") << "unset" << table << "Заказ из таблицы";
    QTest::newRow("override over table")
        << R"({"orderTitle": {"ru": "Ваш заказ"}})" << table << "Ваш заказ";
    QTest::newRow("empty override falls to table")
        << R"({"orderTitle": ""})" << table << "Заказ из таблицы";
    // In the raw string the escapes belong to JSON and become a real line break and no-break space
    // when parsed; in the expected literal C++ makes the same characters. The %s has to come
    // through unfilled.
    QTest::newRow("override kept as written")
        << R"({"orderTitle": "Заказ\n%s\u00a0№"})" << QByteArray("-") << "Заказ\n%s\u00a0№";
}

void AppTranslatesTest::resolution() {
    QFETCH(QString, textsModel);
    QFETCH(QByteArray, table);
    QFETCH(QString, expected);
    // With "-" neither branch runs and the registry stays empty. Otherwise the services are
    // registered, and only a JSON value also loads a configuration, wrapped under the
    // "texts_model" key.
    if (textsModel == "unset")
        registerBrandServices();
    else if (textsModel != "-")
        loadBuildConfig(Json{{"texts_model", Json::parse(textsModel.toStdString())}});
    if (table != "-") registerTable(table);
    QCOMPARE(QString::fromStdString(toString(AppTranslates::orderTitle)), expected);
}

// Shows that each plural form is looked up as a separate key. 21 is one and 25 is many, both
// overridden, one as an object and one as plain text; 22 is few, which has no override and keeps
// its default.
void AppTranslatesTest::pluralBonusFollowsOverrides() {
    loadBuildConfig(Json::parse(R"({"texts_model": {"pluralBonusOne": {"ru": "Бонус"},
                                                    "pluralBonusMany": "Бонусов"}})"));
    QCOMPARE(QString::fromStdString(vitrel::app::branding::pluralBonus(21)), QString("Бонус"));
    QCOMPARE(QString::fromStdString(vitrel::app::branding::pluralBonus(25)), QString("Бонусов"));
    QCOMPARE(QString::fromStdString(vitrel::app::branding::pluralBonus(22)), QString("Балла"));
    // 0 takes the zero text, not the many text.
    QCOMPARE(QString::fromStdString(vitrel::app::branding::pluralBonus(0)), QString("Баллов"));
}

// Upper case is the default. It is switched off by false, "off" or 0, while a missing or
// unrecognised value leaves it on, so a misspelt setting behaves like an absent one.
void AppTranslatesTest::upperCaseIfDefault_data() {
    // design: "-" no services at all, otherwise the design configuration JSON.
    QTest::addColumn<QString>("design");
    QTest::addColumn<bool>("upper");
    QTest::newRow("no design service") << "-" << true;
    QTest::newRow("caps absent") << "{}" << true;
    QTest::newRow("caps false") << R"({"caps": false})" << false;
    QTest::newRow("caps true") << R"({"caps": true})" << true;
    QTest::newRow("caps off") << R"({"caps": "off"})" << false;
    QTest::newRow("caps 0") << R"({"caps": 0})" << false;
    // The word is recognised regardless of case, though the result alone would be the same for an
    // unrecognised value.
    QTest::newRow("caps YES") << R"({"caps": "YES"})" << true;
    QTest::newRow("caps unrecognised") << R"({"caps": "maybe"})" << true;
}

void AppTranslatesTest::upperCaseIfDefault() {
    QFETCH(QString, design);
    QFETCH(bool, upper);
    if (design != "-")
        loadBuildConfig(Json{{"general_config", {{"config", Json::parse(design.toStdString())}}},
                             {"texts_model", {{"orderSummaryTotal", "Всего к оплате"}}}});
    QCOMPARE(QString::fromStdString(toUpperCaseIfDefault(AppTranslates::orderTitle)),
             upper ? QString("ЗАКАЗ") : QString("Заказ"));
    // The overload for ready-made text obeys the same setting. Digits and the currency sign have
    // no case and stay unchanged.
    QCOMPARE(QString::fromStdString(toUpperCaseIfDefault("Иван 5 ₽")),
             upper ? QString("ИВАН 5 ₽") : QString("Иван 5 ₽"));
    // The override exists only in rows that load a configuration, so the "-" row has to skip this
    // check. It shows that the caps setting decides, not the source of the text.
    if (design != "-") {
        QCOMPARE(QString::fromStdString(toUpperCaseIfDefault(AppTranslates::orderSummaryTotal)),
                 upper ? QString("ВСЕГО К ОПЛАТЕ") : QString("Всего к оплате"));
    }
    // The plain resolution is never upper-cased.
    QCOMPARE(QString::fromStdString(toString(AppTranslates::orderTitle)), QString("Заказ"));
}

// Runs on QCoreApplication, so no display is needed. The .moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AppTranslatesTest)
#include "apptranslatestest.moc"
