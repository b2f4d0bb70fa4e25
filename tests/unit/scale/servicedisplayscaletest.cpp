// Display scale: choice of the design canvas, the three factors and the listener list.

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/services/scale/ScaleUnits.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/registry/ServiceRegistry.h"

using vitrel::app::services::ServiceDisplayScale;
using vitrel::support::registry::ServiceRegistry;
namespace units = vitrel::app::services;

using Window = ServiceDisplayScale::Window;

// Nearly all cases build their own ServiceDisplayScale on the stack and so share no state. The
// units case is different: it puts one into the process-wide registry, which has to be emptied
// before the next case.
class ServiceDisplayScaleTest : public QObject {
    Q_OBJECT

    static void verifyFactors(const ServiceDisplayScale& scale, double horizontal, double vertical,
                              double font) {
        // QCOMPARE on doubles allows a tiny relative difference, so quotients such as 1024.0 / 768
        // can be written as expected values. A mismatch leaves this helper and marks the test
        // failed, but the calling test goes on.
        QCOMPARE(scale.horizontalFactor(), horizontal);
        QCOMPARE(scale.verticalFactor(), vertical);
        QCOMPARE(scale.fontFactor(), font);
    }

private Q_SLOTS:
    // Runs after each test and each data row, also after a failed one, so a scale registered by
    // one case is not found by the next.
    void cleanup() { ServiceRegistry::instance().reset(); }

    void beforeInitEverythingIsUnscaled() {
        ServiceDisplayScale scale;
        verifyFactors(scale, 1, 1, 1);
        // Before init the scale stands on the 4:3 canvas with factors of 1. That canvas has
        // unequal sides, so the screen counts as wide and a length of 24 stays 24.
        QCOMPARE(scale.defaultSize(), QSizeF(1024, 768));
        QVERIFY(scale.isWideScreen());
        QCOMPARE(scale.scaleW(24), 24.0);
    }

    // A factor is the window side divided by the canvas side at pixel ratio 1, and the font factor
    // is the smaller of the two. The canvas is 4:3 when width / height is at least 7/6, the middle
    // between 1 and 4/3, and square below that.
    void factors_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSizeF>("defaultSize");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("vertical");
        QTest::addColumn<double>("font");

        QTest::newRow("4:3 canvas itself")
            << 1024.0 << 768.0 << 1.0 << QSizeF(1024, 768) << 1.0 << 1.0 << 1.0;
        // 1920 / 1024 = 1.875 and 1080 / 768 = 1.40625; the font takes the smaller one, so text
        // still fits the height.
        QTest::newRow("wide 16:9")
            << 1920.0 << 1080.0 << 1.0 << QSizeF(1024, 768) << 1.875 << 1.40625 << 1.40625;
        QTest::newRow("square") << 1080.0 << 1080.0 << 1.0 << QSizeF(768, 768) << 1.40625 << 1.40625
                                << 1.40625;
        // 1280 / 1024 = 1.25 is below 1024 / 768 = 1.333, so here the width limits the font,
        // unlike on a 16:9 window.
        QTest::newRow("5:4, font follows the narrower side")
            << 1280.0 << 1024.0 << 1.0 << QSizeF(1024, 768) << 1.25 << 1024.0 / 768 << 1.25;
        QTest::newRow("portrait uses the square canvas")
            << 768.0 << 1024.0 << 1.0 << QSizeF(768, 768) << 1.0 << 1024.0 / 768 << 1.0;
        // 1120 / 960 is 7/6, so this row pins the limit itself to the 4:3 side; a strict
        // comparison would pick the square canvas.
        QTest::newRow("exactly 7/6 takes 4:3") << 1120.0 << 960.0 << 1.0 << QSizeF(1024, 768)
                                               << 1120.0 / 1024 << 1.25 << 1120.0 / 1024;
        // One pixel less gives 1.1656, and the horizontal factor jumps from 1.094 to 1.457 because
        // the divisor changes from 1024 to 768.
        QTest::newRow("just below 7/6 takes square")
            << 1119.0 << 960.0 << 1.0 << QSizeF(768, 768) << 1119.0 / 768 << 1.25 << 1.25;
        // The reported canvas doubles to 2048 x 1536, but the factors are still 960 / 1024 and 540
        // / 768.
        QTest::newRow("pixel ratio 2")
            << 960.0 << 540.0 << 2.0 << QSizeF(2048, 1536) << 0.9375 << 0.703125 << 0.703125;
        QTest::newRow("pixel ratio 2, square")
            << 540.0 << 540.0 << 2.0 << QSizeF(1536, 1536) << 0.703125 << 0.703125 << 0.703125;
    }
    void factors() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, ratio);
        QFETCH(QSizeF, defaultSize);
        QFETCH(double, horizontal);
        QFETCH(double, vertical);
        QFETCH(double, font);

        ServiceDisplayScale scale;
        scale.init(Window{width, height, ratio});
        QCOMPARE(scale.defaultSize(), defaultSize);
        // Wide means that the two canvas sides differ. It follows the chosen canvas and not the
        // window: 1119 x 960 is wider than high, yet not wide here.
        QCOMPARE(scale.isWideScreen(), defaultSize.width() != defaultSize.height());
        verifyFactors(scale, horizontal, vertical, font);
        QCOMPARE(scale.scaleW(10), 10 * horizontal);
        QCOMPARE(scale.scaleH(10), 10 * vertical);
        QCOMPARE(scale.scaleF(10), 10 * font);
    }

    // 1000 / 768 has no exact binary form, so multiplying by the ratio and dividing in another
    // order could change the last bit. The checks use == because QCOMPARE would let such a
    // difference pass.
    void pixelRatioLeavesTheFactorsUnchanged() {
        for (const Window window :
             {Window{1366, 768, 1}, Window{1000, 1000, 1}, Window{801, 997, 1}}) {
            ServiceDisplayScale reference;
            reference.init(window);
            for (const double ratio : {1.25, 1.5, 1.75, 2.0, 3.0}) {
                ServiceDisplayScale scale;
                scale.init(Window{window.width, window.height, ratio});
                // Bit-identical, not merely close.
                QVERIFY(scale.horizontalFactor() == reference.horizontalFactor());
                QVERIFY(scale.verticalFactor() == reference.verticalFactor());
                QVERIFY(scale.fontFactor() == reference.fontFactor());
                // Only the canvas carries the ratio: 1024 x 768 at 1.25 becomes 1280 x 960.
                QCOMPARE(scale.defaultSize(), reference.defaultSize() * ratio);
            }
        }
    }

    void unusableWindowKeepsFactorsAndListenersQuiet_data() {
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("ratio");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // With mounted false the test passes no window at all, and the sizes in this row are not
        // used.
        QTest::newRow("not mounted") << false << 0.0 << 0.0 << 1.0;
        QTest::newRow("zero size") << true << 0.0 << 0.0 << 1.0;
        QTest::newRow("zero height") << true << 1024.0 << 0.0 << 1.0;
        // NaN gives false in every ordering comparison, so a check like width <= 0 alone would let
        // it through.
        QTest::newRow("NaN width") << true << nan << 768.0 << 1.0;
        QTest::newRow("zero ratio") << true << 1024.0 << 768.0 << 0.0;
        // Infinity is greater than zero, so a test for a positive ratio is not enough; it must be
        // finite too.
        QTest::newRow("infinite ratio")
            << true << 1024.0 << 768.0 << std::numeric_limits<double>::infinity();
    }
    void unusableWindowKeepsFactorsAndListenersQuiet() {
        QFETCH(bool, mounted);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, ratio);
        ServiceDisplayScale scale;
        // A square window gives factors and a canvas that differ from the start values. The checks
        // below therefore catch an init that falls back to the defaults as well as one that takes
        // over the bad window.
        scale.init(Window{1080, 1080, 1});
        int calls = 0;
        // Added after the first init, so the counter sees only the call under test.
        scale.addListener([&calls] { ++calls; });

        scale.init(mounted ? std::optional<Window>(Window{width, height, ratio}) : std::nullopt);
        QCOMPARE(calls, 0);
        verifyFactors(scale, 1.40625, 1.40625, 1.40625);
        QCOMPARE(scale.defaultSize(), QSizeF(768, 768));
    }

    void unitsGoThroughTheRegistry() {
        // The registry and the test share one object, so an init made after the registration is
        // what the unit functions see.
        auto scale = std::make_shared<ServiceDisplayScale>();
        ServiceRegistry::instance().registerSingleton<ServiceDisplayScale>(scale);
        scale->init(Window{1920, 1080, 1});
        // 16 * 1.875 = 30 across, and 16 * 1.40625 = 22.5 for both height and font.
        QCOMPARE(units::w(16), 30.0);
        QCOMPARE(units::h(16), 22.5);
        QCOMPARE(units::f(16), 22.5);
        // QMarginsF takes left, top, right, bottom: the sides use the horizontal factor (8 * 1.875
        // = 15), top and bottom the vertical one (8 * 1.40625 = 11.25).
        QCOMPARE(units::allDynamic(8), QMarginsF(15, 11.25, 15, 11.25));
    }

    void listenersRunInOrderAfterTheFactorsChange() {
        ServiceDisplayScale scale;
        std::vector<std::string> calls;
        // Reads the factor from inside the callback. The text "a 2.000000" appears only if the new
        // factors are stored before the listeners run.
        scale.addListener(
            [&] { calls.push_back("a " + std::to_string(scale.horizontalFactor())); });
        const auto b = scale.addListener([&] { calls.push_back("b"); });
        scale.addListener([&] { calls.push_back("c"); });
        scale.init(Window{2048, 1536, 1});
        QCOMPARE(calls, (std::vector<std::string>{"a 2.000000", "b", "c"}));

        calls.clear();
        scale.removeListener(b);
        // Removing an id twice, or one that was never given out, must change nothing; a and c
        // still run afterwards.
        scale.removeListener(b);
        scale.removeListener(12345);
        scale.init(Window{1024, 768, 1});
        QCOMPARE(calls, (std::vector<std::string>{"a 1.000000", "c"}));
    }

    void listenersChangedDuringNotification() {
        ServiceDisplayScale scale;
        std::vector<std::string> calls;
        // Both ids are declared before the lambdas, which capture them by reference and read them
        // only when called. By then last has its value, although it is assigned after the first
        // lambda is made.
        ServiceDisplayScale::ListenerId self = 0;
        ServiceDisplayScale::ListenerId last = 0;
        bool added = false;
        // "self" removes itself and the last listener, as screens going away do; "adder" adds
        // a new listener once. The new one waits for the next round; the removed one is not
        // called any more, not even later in the same round.
        self = scale.addListener([&] {
            calls.push_back("self");
            scale.removeListener(self);
            scale.removeListener(last);
        });
        scale.addListener([&] {
            calls.push_back("adder");
            if (added) return;
            added = true;
            scale.addListener([&] { calls.push_back("new"); });
        });
        last = scale.addListener([&] { calls.push_back("last"); });

        scale.init(Window{1024, 768, 1});
        QCOMPARE(calls, (std::vector<std::string>{"self", "adder"}));
        calls.clear();
        // The same window again still notifies, so listeners must not take a call as proof that a
        // factor changed.
        scale.init(Window{1024, 768, 1});
        QCOMPARE(calls, (std::vector<std::string>{"adder", "new"}));
    }
};

QTEST_GUILESS_MAIN(ServiceDisplayScaleTest)
#include "servicedisplayscaletest.moc"
