// The idle carousel: page arithmetic and the indicator's choice as tables, then the home screen
// offscreen between orders: indicator dots and label, the automatic advance (with a short
// interval) wrapping to the first picture, a change of page restarting the wait, and failed
// pictures logged, recorded and left out, down to the two-panel layout.

#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "GreetingFixtures.h"
#include "UiTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/idle/WidgetIdleModel.h"
#include "ui/shell/PictureImageProvider.h"

using namespace vitrel;
using ui::idle::IdlePaging;
using ui::idle::SlideIndicator;

class IdleScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::shared_ptr<app::services::ServiceAppContext> contexts;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<greetingtest::PictureServer> server;
    QList<QQmlError> warnings;

    std::unique_ptr<QQuickView> home(const std::vector<std::string>& images) {
        contexts->setContextJson(greetingtest::idleContext(images));
        return ui->view(QStringLiteral("home/ScreenHome.qml"), QSize(1024, 768), &warnings);
    }
    static ui::idle::WidgetIdleModel* idleModel(QQuickView* v) {
        auto* slot = uitest::find(v->rootObject(), "idleSlot");
        auto* item = slot ? slot->property("item").value<QQuickItem*>() : nullptr;
        return item ? qobject_cast<ui::idle::WidgetIdleModel*>(
                          item->property("model").value<QObject*>())
                    : nullptr;
    }
    // Warnings other than the loader's complaint about the picture that is meant to fail (it
    // names the server's answer, never the address).
    void verifyNoWarnings(const QString& allowed = QString()) {
        for (const auto& w : warnings)
            if (allowed.isEmpty() || !w.toString().contains(allowed))
                QFAIL(qPrintable(w.toString()));
        warnings.clear();
    }

private Q_SLOTS:
    void init() {
        link = std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9");
        ui = std::make_unique<uitest::UiEnvironment>();
        contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
        dir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<greetingtest::PictureServer>(dir->path() + "/slides");
        greetingtest::registerPictures(dir->path() + "/cache");
        warnings.clear();
    }
    void cleanup() {
        QTRY_COMPARE(ui::shell::PictureFetches::instance().running(), std::size_t(0));
        server.reset();
        contexts.reset();
        ui.reset();
        link.reset();
        dir.reset();
    }

    void indexAt_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("start") << 0.0 << 3 << 0;
        QTest::newRow("exactly half rounds down") << 0.5 << 3 << 0;
        QTest::newRow("past half") << 0.51 << 3 << 1;
        QTest::newRow("wraps") << 2.7 << 3 << 0;
        QTest::newRow("far page") << 1000001.2 << 7 << 1000001 % 7;
        QTest::newRow("single picture") << 5.9 << 1 << 0;
        QTest::newRow("no pictures") << 3.0 << 0 << 0;
        QTest::newRow("overscroll before the start") << -0.7 << 3 << 2;
    }
    void indexAt() {
        QFETCH(double, position);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(IdlePaging::indexAt(position, count), index);
    }

    void step_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("jumpTo");
        QTest::addColumn<int>("animateTo");
        QTest::newRow("first advance") << 0.0 << 3 << -1 << 1;
        QTest::newRow("single picture") << 0.0 << 1 << -1 << 1;
        QTest::newRow("single picture, page 1: jump not yet") << 1.0 << 1 << -1 << 2;
        QTest::newRow("single picture, page 2: back to 0") << 2.0 << 1 << 0 << 1;
        QTest::newRow("page equal to count: no jump") << 3.0 << 3 << -1 << 4;
        QTest::newRow("beyond count: jump") << 4.0 << 3 << 1 << 2;
        QTest::newRow("fraction truncated") << 7.8 << 3 << 1 << 2;
        QTest::newRow("mid-swipe below count") << 1.6 << 3 << -1 << 2;
    }
    void step() {
        QFETCH(double, position);
        QFETCH(int, count);
        QFETCH(int, jumpTo);
        QFETCH(int, animateTo);
        const auto s = IdlePaging::step(position, count);
        QCOMPARE(s.jumpTo, jumpTo);
        QCOMPARE(s.animateTo, animateTo);
    }

    void indicator_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::newRow("none") << 0 << int(SlideIndicator::Kind::None);
        QTest::newRow("one") << 1 << int(SlideIndicator::Kind::None);
        QTest::newRow("two") << 2 << int(SlideIndicator::Kind::Dots);
        QTest::newRow("five") << 5 << int(SlideIndicator::Kind::Dots);
        QTest::newRow("six") << 6 << int(SlideIndicator::Kind::Text);
    }
    void indicator() {
        QFETCH(int, count);
        QFETCH(int, kind);
        QCOMPARE(int(SlideIndicator::kindFor(count)), kind);
        QCOMPARE(SlideIndicator::label(6, 9), QString("7 / 9"));
    }

    // Three pictures: three dots, the first current; advancing moves to the second, and after
    // the third the first is current again.
    void advancesAndWraps() {
        auto v = home(greetingtest::drawSlides(*server, 3));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* model = idleModel(v.get());
        QVERIFY(model);
        QVERIFY(!uitest::findVisible(root, "greetingPanel"));
        QTRY_COMPARE(model->count(), 3);
        auto* row = uitest::findVisible(root, "indicatorDots");
        QVERIFY(row);
        QCOMPARE(model->currentIndex(), 0);
        QVERIFY(uitest::findVisible(root, "currentDot"));
        QVERIFY(model->isAdvanceActive());
        QCOMPARE(model->advanceInterval(), 6000);

        model->setAdvanceInterval(700);
        QTRY_COMPARE_WITH_TIMEOUT(model->currentIndex(), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(model->currentIndex(), 2, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(model->currentIndex(), 0, 3000);
        // The page number stays bounded: at most twice the count.
        for (int i = 0; i < 6; ++i) {
            const int before = model->currentIndex();
            QTRY_VERIFY_WITH_TIMEOUT(model->currentIndex() != before, 3000);
            QVERIFY(model->position() <= 2 * 3 + 1);
        }
        verifyNoWarnings();
    }

    // A change of page restarts the wait; seven pictures read "1 / 7".
    void manualPageRestartsTheWait() {
        auto v = home(greetingtest::drawSlides(*server, 7));
        QVERIFY(v);
        auto* model = idleModel(v.get());
        QVERIFY(model);
        auto* label = uitest::findVisible(v->rootObject(), "indicatorLabel");
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QString("1 / 7"));
        model->setAdvanceInterval(1500);
        QTest::qWait(900);  // most of the wait goes by
        // A swipe to the next page, as the pager reports it.
        auto* pager = uitest::find(v->rootObject(), "idlePager");
        pager->setProperty("contentX", pager->width());
        QCOMPARE(model->currentIndex(), 1);
        QTRY_COMPARE(label->property("text").toString(), QString("2 / 7"));
        // Without the restart the advance would come 600 ms from now.
        QTest::qWait(1000);  // no advance yet
        QCOMPARE(model->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(model->currentIndex(), 2, 2000);
        verifyNoWarnings();
    }

    // A picture that does not load: both reports logged with its address, recorded once, left
    // out (four dots become three); with every picture failed the carousel is empty, and the
    // home screen shows the two panels at its next rebuild.
    void failedPictures() {
        auto images = greetingtest::drawSlides(*server, 3);
        const std::string broken = greetingtest::brokenSlide(*server);
        images.insert(images.begin(), broken);
        auto v = home(images);
        QVERIFY(v);
        auto* model = idleModel(v.get());
        QVERIFY(model);
        QTRY_COMPARE(model->count(), 3);
        QVERIFY(contexts->isImageFailed(broken));
        QCOMPARE(int(contexts->failedImages().size()), 1);
        QTRY_VERIFY(!link->logs->messages("Failed show ", support::logging::Level::Error).empty());
        QVERIFY(link->logs->messages("Failed show ").front().find("missing-slide.png") !=
                std::string::npos);
        QCOMPARE(int(model->images().size()), 3);
        QCOMPARE(model->images().first().toStdString(), images[1]);

        for (std::size_t i = 1; i < images.size(); ++i) contexts->addFailedImage(images[i]);
        model->refresh();
        QCOMPARE(model->count(), 0);
        QVERIFY(!uitest::findVisible(uitest::find(v->rootObject(), "idleSlot"),
                                     "HomeScreen_ScaffoldKey"));
        contexts->setContextJson(greetingtest::idleContext(images));
        QTRY_VERIFY(uitest::findVisible(v->rootObject(), "greetingPanel"));
        QVERIFY(!uitest::find(v->rootObject(), "idleSlot")->property("item").value<QObject*>());
        verifyNoWarnings(QStringLiteral("status 404"));
    }
};

QTEST_MAIN(IdleScreenTest)
#include "idlescreentest.moc"
#include "support/events/ToolsEventBus.h"
