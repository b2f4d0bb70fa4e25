// Design and DisplayScale as QML sees them: values per preset and theme, the font of a text style,
// and bindings that refresh on design and window-size changes.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "UiTestSupport.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/theme/DesignSource.h"
#include "ui/theme/ScaleSource.h"

using namespace vitrel;
using support::registry::locate;
using ui::theme::DesignSource;
using ui::theme::ScaleSource;

// Compares the values that DesignSource and ScaleSource give to QML with the known values of each
// preset. The environment registers both sources for each test and starts with the basic preset. A
// test switches the design with setDesign() or the window with updateWindow(), then reads the same
// shared source again, so stale values would show. One test does this through QML bindings, which
// depend on the change signals and not just on the returned values.
class DesignSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::UiEnvironment> env;

private Q_SLOTS:
    void init() { env = std::make_unique<uitest::UiEnvironment>(); }
    void cleanup() { env.reset(); }

    void colourAndThemeFollowTheActivePreset() {
        auto source = locate<DesignSource>();
        // The spies are attached once the environment is complete, so they count from zero with
        // basic active and see just the switches made below.
        QSignalSpy preset(source.get(), &DesignSource::presetChanged);
        QSignalSpy dark(source.get(), &DesignSource::isDarkChanged);
        QSignalSpy revision(source.get(), &DesignSource::revisionChanged);
        QCOMPARE(source->color("general", "general", "secondary"), QColor::fromRgba(0xFFFF1E1E));

        env->setDesign("modern", "");
        QCOMPARE(source->preset(), QString("modern"));
        QCOMPARE(source->color("general", "general", "secondary"), QColor::fromRgba(0xFFFFDC60));
        QCOMPARE(preset.count(), 1);
        QCOMPARE(dark.count(), 0);  // modern is light, like basic

        env->setDesign("classic", "");  // classic is dark unless the theme says otherwise
        QVERIFY(source->isDark());
        // Preset and darkness are reported separately: the move from basic to modern left this
        // count at 0, and the move to classic raises it to 1.
        QCOMPARE(dark.count(), 1);
        QCOMPARE(source->dividerSize(), 1.5);
        // Two design updates must raise the revision at least three times. The test sets a lower
        // bound because extra refreshes do no harm, while a missing one would leave bindings
        // stale.
        QVERIFY(revision.count() >= 3);
        // An unknown name gives a valid, fully transparent colour, so a wrong key in QML draws
        // nothing.
        QCOMPARE(source->color("nope", "nope", "nope"), QColor(Qt::transparent));
    }

    // An alpha of 102 is 40 percent of 255 and 204 is 80 percent. An empty theme leaves the choice
    // to the preset, and basic turns from a black to a white dim when dark is forced.
    void dimColourPerPresetAndTheme_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("basic light") << "basic"
                                     << "" << QColor(0, 0, 0, 102);
        QTest::newRow("basic dark") << "basic"
                                    << "dark" << QColor(255, 255, 255, 102);
        QTest::newRow("classic") << "classic"
                                 << "" << QColor(0x30, 0x30, 0x30, 204);
        QTest::newRow("modern") << "modern"
                                << "" << QColor(0, 0, 0, 102);
    }

    void dimColourPerPresetAndTheme() {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QColor, expected);
        env->setDesign(preset, theme);
        QCOMPARE(locate<DesignSource>()->dimColor(), expected);
    }

    // The text colour rule: a colour that stands out from its background stays; one too close
    // to it becomes the preset's ink (basic_1 or basic_3) that stands out more.
    void readableOnKeepsOrSwapsForTheBetterInk_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("enough contrast stays")
            << "basic"
            << "light" << QColor("#ff1e1e") << QColor("#fefefe") << QColor("#ff1e1e");
        // Equal colours have no contrast at all, so the text is replaced; on this near-white
        // background the dark ink stands out more.
        QTest::newRow("same as background, light")
            << "classic"
            << "light" << QColor("#f8f8f8") << QColor("#f8f8f8") << QColor("#080808");
        // Here the background is dark, so the better ink is the light one. The choice follows the
        // background and is not fixed to one ink.
        QTest::newRow("dark on dark red")
            << "modern"
            << "dark" << QColor("#202020") << QColor("#490606") << QColor("#f0f0f0");
        QTest::newRow("yellow on white")
            << "basic"
            << "light" << QColor("#fec001") << QColor("#ffffff") << QColor("#101010");
        // A middle tone, where neither ink is the obvious winner and the two have to be compared.
        QTest::newRow("grey on gold takes the dark ink")
            << "classic"
            << "light" << QColor("#808080") << QColor("#977c2c") << QColor("#080808");
        // A default QColor is invalid and stands for an unknown background. The text is kept,
        // although the same yellow is replaced on white two rows above.
        QTest::newRow("no background given")
            << "basic"
            << "light" << QColor("#fec001") << QColor() << QColor("#fec001");
    }

    void readableOnKeepsOrSwapsForTheBetterInk() {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        env->setDesign(preset, theme);
        QCOMPARE(locate<DesignSource>()->colors()->readableOn(text, background), expected);
    }

    void textStyleBecomesAScaledFont() {
        locate<ScaleSource>()->updateWindow(1920, 1080, 2.0);  // font factor 1.40625
        const QFont font = locate<DesignSource>()->font("medium", "medium", "medium");
        // The exact product is 28.125; pixel sizes are whole numbers, so 28 remains.
        QCOMPARE(font.pixelSize(), 28);  // 20 × 1.40625
        QCOMPARE(font.weight(), QFont::Weight(600));
        QCOMPARE(font.stretch(), 80);
        // 0.4 is 25.6 steps of 1/64, so the stored value is 25/64 or 26/64, and both lie within
        // one step of 0.4. An exact comparison would fail.
        QVERIFY(qAbs(font.letterSpacing() - 0.4) < 1.0 / 64);  // QFont keeps 1/64 px steps
        QCOMPARE(font.families(), QStringList({"Pragmatica", "Pragmatica"}));
        QCOMPARE(locate<DesignSource>()->lineHeight("small", "small", "small"), 1.25);
    }

    void bindingsRefreshOnDesignAndWindowChanges() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The bindings cover a colour, a text size, a scaled width, a translation and a flag. They
        // are evaluated again only when a source they read signals a change, so a missing signal
        // leaves the old value in place.
        component.setData(R"(
            import QtQuick
            import Vitrel.Ui
            Item {
                property color fill: Design.color("general", "general", "secondary")
                property int size: Design.text("medium").pixelSize
                property real wide: DisplayScale.w(100)
                property string caption: Design.trUpper("alertAccept")
                property bool dark: Design.isDark
            })",
                          QUrl(QStringLiteral("qrc:/test/Bindings.qml")));
        // Declared after the engine and therefore destroyed before it, as QML objects must not
        // outlive their engine.
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        QCOMPARE(item->property("fill").value<QColor>(), QColor::fromRgba(0xFFFF1E1E));
        QCOMPARE(item->property("caption").toString(), QString("ПОНЯТНО"));

        // The item is not created again, so the new colour can only come from a refreshed binding.
        env->setDesign("modern", "dark");
        QCOMPARE(item->property("fill").value<QColor>(), QColor::fromRgba(0xFFCB552A));
        QVERIFY(item->property("dark").toBool());

        // 2048x1536 is twice 1024x768 in both directions, so the factor is 2: a width of 100
        // becomes 200 and the medium text size of 20 becomes 40.
        locate<ScaleSource>()->updateWindow(2048, 1536, 1.0);
        QCOMPARE(item->property("wide").toDouble(), 200.0);
        QCOMPARE(item->property("size").toInt(), 40);
    }

    void unknownTranslationKeyShowsTheKey() {
        // A missing translation stays visible as its key instead of an empty label. The second
        // check makes sure that a known key does give a text.
        QCOMPARE(locate<DesignSource>()->tr("noSuchKey"), QString("noSuchKey"));
        QVERIFY(!locate<DesignSource>()->tr("alertRepeat").isEmpty());
    }
};

QTEST_MAIN(DesignSourceTest)
#include "designsourcetest.moc"
