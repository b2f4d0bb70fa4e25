// The diagnostics screens offscreen: the settings PIN in front of the debug icon's gestures,
// the debug screen's chips and switch-driven sections, loading a configuration from a URL
// (secret kept protected), the logs viewer's chips and export, the payload viewer's tree and
// share, and the mock-up overlay; each screen leaves a picture under screenshots/ui.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "DialogTestSupport.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/debug/DebugPayload.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/debug/SlowRequests.h"
#include "support/figma/ToolsFigma.h"
#include "support/logging/Log.h"
#include "support/logging/LoggerSetup.h"
#include "support/secrets/SecretProtector.h"
#include "testsupport/SourcePaths.h"
#include "ui/debug/DebugOverlaySource.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/debug/LogEntriesModel.h"
#include "ui/debug/ScreenDebugModel.h"
#include "ui/debug/ScreenLogsModel.h"
#include "ui/debug/WidgetDebugDataModel.h"
#include "ui/debug/WidgetToolsFigmaModel.h"
#include "ui/idle/WidgetIdleModel.h"
#include "ui/shell/UiPaths.h"

using namespace vitrel;
using app::branding::ServiceMirvelBuildConfig;
using dialogtest::DialogFixture;
using support::registry::ServiceRegistry;

namespace {

// Encodes entirely in memory: the buffer writes straight into the returned byte array, so no file
// is left behind. A new QImage holds undefined pixels until it is filled, hence the fill before
// the save.
QByteArray pngOf(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Each test starts with setUpDebug, which builds a fresh fixture and registers the services the
// screens look up. It then opens a screen, acts through taps on visible items or directly on the
// page's model, and judges the result by the top route's name, item properties, storage and the
// recorded log and toasts. Screens change asynchronously, so checks on them wait for the state
// with QTRY macros, and cleanup leaves nothing for the next test.
class ScreenDebugTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> f;

    // Has to run first in a test, as f is null until then and the Config and storage used below
    // come with the fixture. The default PIN makes the dialog appear; an empty string switches the
    // question off, which most tests use to get straight to a screen.
    void setUpDebug(const std::string& pin = linktest::LinkEnvironment::kDefaultPin) {
        f = std::make_unique<DialogFixture>();
        auto& r = ServiceRegistry::instance();
        r.get<app::config::Config>()->defaultSettingsPin = pin;
        // One storage object is shared by the fixture, the debug service and the mock-up tool, so
        // the tests can look at stored keys directly through the fixture.
        auto storage = f->link->storage;
        r.registerSingleton(std::make_shared<support::debug::ServiceMirvelDebug>(
            storage, std::make_shared<support::debug::SlowRequests>()));
        r.registerSingleton(std::make_shared<ServiceMirvelBuildConfig>(
            vitrel::testsupport::assetsDir().toStdString()));
        // The tool is given the fake backend's address, so its image requests arrive at the
        // handler that mockUpOverlayOverTheUi installs.
        auto figma =
            std::make_shared<support::figma::ToolsFigma>(storage, f->backend.server.baseUrl());
        figma->init("figd_test_token_0000000000000000000000000000");
        r.registerSingleton(figma);
        // Sends written files to the fixture's own folder, where the tests later look for
        // logs-*.txt and debug.txt.
        support::logging::setDataFolder(f->link->folder());
    }

    QString top() const { return f->navigator()->currentRouteName(); }
    // A null result means that nothing visible has this name, so the tests use it both to fetch a
    // control and, negated, to prove that one is hidden. Wait with QTRY_VERIFY before using the
    // pointer of an item that may still be appearing.
    QQuickItem* item(const QString& name) const { return uitest::findVisible(f->root(), name); }
    template <class T>
    T* pageModel() const {
        // Goes from the route's frame, named "route_" plus the route name, to its "page" property
        // and from there to that page's "model". A missing frame or page, or a model of another
        // type, gives null, so callers verify the pointer first.
        auto* page = uitest::find(f->root(), "route_" + top());
        QObject* content = page ? page->property("page").value<QObject*>() : nullptr;
        return content ? content->property("model").value<T*>() : nullptr;
    }
    // Enters through the overlay source and does not push the page itself, because the PIN
    // question belongs to that path.
    void openDebugScreen() {
        ServiceRegistry::instance().get<ui::debug::DebugOverlaySource>()->openDebugScreen();
    }

private Q_SLOTS:
    // Qt Test calls this after each test function, also after a failed one. The fixture goes
    // first, then the registry is emptied, so a service registered by one test cannot be found by
    // the next.
    void cleanup() {
        f.reset();
        ServiceRegistry::instance().reset();
    }

    // Three attempts' worth of behaviour in one run: a wrong PIN keeps the dialog, going back
    // returns home without opening anything, and a second request asks again and accepts the right
    // PIN.
    void pinGuardsTheDebugScreen() {
        setUpDebug();
        openDebugScreen();
        QTRY_COMPARE(top(), QString("settings_pin"));
        uitest::waitForRoutes(f->root());
        // The digits must differ from kDefaultPin, or the dialog would rightly let them through.
        dialogtest::typeText(f->view.get(), "0000");
        uitest::tap(item("acceptButton"));
        // A fixed wait is needed here: the route already has the expected name, so QTRY_COMPARE
        // would succeed at once and miss a screen that opens a moment later.
        QTest::qWait(300);                         // a wrong PIN may not let it through
        QCOMPARE(top(), QString("settings_pin"));  // wrong PIN: still asking
        f->navigator()->back();
        QTRY_COMPARE(top(), QString("home"));
        QTest::qWait(300);  // nor may the cancelled dialog
        QCOMPARE(top(), QString("home"));

        openDebugScreen();
        QTRY_COMPARE(top(), QString("settings_pin"));
        uitest::waitForRoutes(f->root());
        // One backspace for each digit typed before, so the right PIN starts in an empty field
        // whether or not the dialog kept the earlier entry.
        for (int i = 0; i < 4; ++i) QTest::keyClick(f->view.get(), Qt::Key_Backspace);
        dialogtest::typeText(f->view.get(), linktest::LinkEnvironment::kDefaultPin);
        uitest::tap(item("acceptButton"));
        QTRY_COMPARE(top(), QString("ScreenDebug"));
    }

    // The viewer has the same guard as the debug screen, but its request carries a payload.
    // Cancelling the dialog must drop that request altogether, not merely put it off until the
    // dialog has closed.
    void pinGuardsThePayloadViewer() {
        setUpDebug();
        support::debug::DebugPayload payload("ScreenHome");
        payload.put("client", support::format::Json{{"name", "Anna"}, {"card", "7788"}});
        ui::debug::DebugPayloadHandle handle(payload);
        ServiceRegistry::instance().get<ui::debug::DebugOverlaySource>()->openPayload(&handle);
        QTRY_COMPARE(top(), QString("settings_pin"));
        f->navigator()->back();
        QTest::qWait(400);  // the viewer may not open once the PIN dialog has gone
        QCOMPARE(top(), QString("home"));
    }

    void emptyPinOpensDirectly() {
        // With an empty PIN there is nothing to ask, so the first route to settle on top is the
        // screen itself. A PIN dialog would stay there and let the comparison time out.
        setUpDebug("");
        openDebugScreen();
        QTRY_COMPARE(top(), QString("ScreenDebug"));
    }

    // Taps the real controls and checks both sides of each: what the screen shows, and what the
    // design or the debug service holds afterwards.
    void chipsAndSwitchesDriveTheScreen() {
        setUpDebug("");
        openDebugScreen();
        QTRY_COMPARE(top(), QString("ScreenDebug"));
        QTRY_VERIFY(item("preset_classic"));
        // The item can be found while the page is still moving in; a tap sent during the
        // transition could land beside it.
        uitest::waitForRoutes(f->root());
        uitest::tap(item("preset_classic"));
        QTRY_COMPARE(item("currentPreset")->property("text").toString(),
                     QString("Current preset: classic"));
        // Green marks the chosen chip and a transparent fill the others. Checking both shows that
        // the choice moved from Default and was not just added to it.
        QCOMPARE(item("preset_classic")->property("fill").value<QColor>(), QColor("#2e7d32"));
        QCOMPARE(item("preset_Default")->property("fill").value<QColor>(), QColor(Qt::transparent));
        uitest::tap(item("preset_Default"));
        // Default is not a preset of its own: choosing it clears the configuration type, so the
        // value tests as false.
        QTRY_VERIFY(!f->ui->design()->designConfigType());

        uitest::tap(item("theme_dark"));
        QTRY_COMPARE(item("currentTheme")->property("text").toString(),
                     QString("Current theme: dark"));
        uitest::screenshot(f->view.get(), "debug_screen");
        uitest::tap(item("theme_Default"));

        // The switch hides the URL fields and both configuration buttons.
        QVERIFY(item("loadConfig"));
        uitest::tap(item("useDefaultConfig_switch"));
        QTRY_VERIFY(!item("loadConfig"));
        QVERIFY(!item("debugUrl"));
        // Asked of the service as well, since hidden items alone would not prove that the tap
        // changed the setting.
        QVERIFY(ServiceRegistry::instance()
                    .get<support::debug::ServiceMirvelDebug>()
                    ->isUseDefaultConfig());
        uitest::tap(item("useDefaultConfig_switch"));
        QTRY_VERIFY(item("loadConfig"));
        // Showing the URL fields again does not bring this button back: no debug URL is in use in
        // this test. builtInConfigClosesTheScreenOnly turns one on to get it.
        QVERIFY(!item("builtInConfig"));

        auto* flick = item("debugFlick");
        // The largest valid scroll position is the content height less the visible height: content
        // of 1500 in a view of 900 scrolls to 600, which puts the last row at the bottom edge.
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
        auto* savedLogs = item("savedLogs_switch");
        QVERIFY(savedLogs);
        // Tapped only once the scroll has brought the whole switch into view.
        QTRY_VERIFY(savedLogs->mapToItem(flick, QPointF(0, 0)).y() >= 0 &&
                    savedLogs->mapToItem(flick, QPointF(0, savedLogs->height())).y() <=
                        flick->height());
        uitest::tap(savedLogs);
        QTRY_VERIFY(ServiceRegistry::instance()
                        .get<support::debug::ServiceMirvelDebug>()
                        ->isSavedLogsInFile());
    }

    // Covers the failing path of load: the error is logged and shown once, while the flag, the
    // stored secret and the button keep the state they had before.
    void loadingAConfigKeepsTheSecretProtected() {
        setUpDebug("");
        const QByteArray config = R"({"general_config":{"config":{"preset":"modern"}}})";
        f->backend.server.handler = [&](const vitrel::testsupport::SeenRequest& r) {
            if (r.header("Authorization") != "Api-Key right")
                return vitrel::testsupport::Answer::json("{}", 401);
            return vitrel::testsupport::Answer::json(config.toStdString());
        };
        // The model is used without its screen. The run's done flag turns true only when the load
        // has ended, and the QTRY macro keeps the event loop going so that it can.
        ui::debug::ScreenDebugModel model;
        // https is forced on the configuration source; the fake speaks plain http, so the first
        // try fails and changes nothing.
        auto failed = uitest::start(model.load(
            QString::fromStdString(f->backend.server.baseUrl()) + "/cfg", "Api-Key wrong"));
        QTRY_VERIFY(failed->done);
        QVERIFY(!ServiceMirvelBuildConfig::useDebugUrl());
        QVERIFY(!model.builtInConfigVisible());
        // The secret belongs to a configuration that was loaded; after a failure even its
        // protected form must be absent from storage.
        QVERIFY(!f->link->storage->getStringNullable(ServiceMirvelBuildConfig::keyDebugSecret));
        QVERIFY(
            !f->link->logs->matching("Failed update build config", support::logging::Level::Error)
                 .empty());
        // Comparing the whole list means exactly one error toast: a second message would fail the
        // test just as a missing one would.
        QCOMPARE(f->link->toaster->errors,
                 std::vector<std::string>{"Не удалось обновить build config. Ошибка в логах"});
        // The failure has to be logged without the authorization value that was passed in, so the
        // complete log text is searched for it.
        QVERIFY(f->link->logs->all().find("Api-Key wrong") == std::string::npos);
    }

    void builtInConfigClosesTheScreenOnly() {
        setUpDebug("");
        // The flag, the address and the secret are put in place before the screen opens, which
        // together make up a configuration in use from a URL and bring up the button that leaves
        // it.
        ServiceMirvelBuildConfig::setUseDebugUrl(true);
        auto protector = ServiceRegistry::instance().get<support::secrets::SecretProtector>();
        f->link->storage->putString(ServiceMirvelBuildConfig::keyDebugUrl, "https://cfg.test/x");
        // Stored in protected form because the model unprotects what it reads; plain text here
        // would not be what it expects.
        f->link->storage->putString(ServiceMirvelBuildConfig::keyDebugSecret,
                                    protector->protect("Api-Key s3"));
        openDebugScreen();
        QTRY_COMPARE(top(), QString("ScreenDebug"));
        QTRY_VERIFY(item("builtInConfig"));
        auto* model = pageModel<ui::debug::ScreenDebugModel>();
        QVERIFY(model);
        QCOMPARE(model->secret(), QString("Api-Key s3"));  // read back through the protector
        uitest::waitForRoutes(f->root());
        uitest::tap(item("builtInConfig"));
        QTRY_COMPARE(top(), QString("home"));
        // Going back to the built-in configuration clears all three parts. A leftover address or
        // secret would outlive the configuration it was entered for.
        QVERIFY(!ServiceMirvelBuildConfig::useDebugUrl());
        QVERIFY(!f->link->storage->getStringNullable(ServiceMirvelBuildConfig::keyDebugSecret));
        QVERIFY(!f->link->storage->getStringNullable(ServiceMirvelBuildConfig::keyDebugUrl));
    }

    void logsViewerFiltersAndExports() {
        setUpDebug("");
        // Registered before the lines below are written, so that they are there for the viewer to
        // list.
        support::logging::registerLogger(false);
        // Forty lines without the word "request", followed by two that have it and one warning
        // that does not. The filter the viewer starts with therefore has something to show and
        // much to hide.
        for (int i = 0; i < 40; ++i)
            support::logging::log(support::logging::Level::Info,
                                  "ToolsStorage get[key" + std::to_string(i) + "]");
        support::logging::log(
            support::logging::Level::Info,
            R"(Request => [GET https://h.test/api/v1/tasks] headers[{"authorization":"***"}] data[])");
        support::logging::log(
            support::logging::Level::Error,
            R"(Request <= [GET https://h.test/api/v1/tasks] ERROR 500 headers[{}] [GET https://h.test/api/v1/tasks] code[500] data[{"message":"backend failure"}])");
        support::logging::log(support::logging::Level::Warning, "Link down: broker since 10:15:03");
        openDebugScreen();
        QTRY_COMPARE(top(), QString("ScreenDebug"));
        QTRY_VERIFY(item("debugLogs"));
        uitest::waitForRoutes(f->root());
        uitest::tap(item("debugLogs"));
        QTRY_COMPARE(top(), QString("ScreenLogs"));
        uitest::waitForRoutes(f->root());
        auto* model = pageModel<ui::debug::ScreenLogsModel>();
        QVERIFY(model);
        // "request" included from the start.
        const auto shownRows = model->entries()->rows();
        // At least two and not exactly two, as the program may log requests of its own; fewer than
        // the total proves that the filter is at work.
        QVERIFY(shownRows.size() >= 2 && int(shownRows.size()) < model->totalCount());
        // A row keeps only the index of its entry in the unfiltered list, so the text is looked up
        // there. It is lowered first because the log writes "Request" with a capital.
        for (const auto& row : shownRows)
            QVERIFY(
                model->allEntries()[std::size_t(row.entry)].display.toLower().contains("request"));
        const int requestRows = int(shownRows.size());
        QTRY_VERIFY(item("chip_0"));
        QCOMPARE(item("chip_0")->property("fill").value<QColor>(), QColor("#2e7d32"));
        uitest::tap(item("chip_0"));
        QTRY_COMPARE(item("chip_0")->property("fill").value<QColor>(), QColor(Qt::transparent));
        // With the chip off the filter is gone: the forty storage lines alone make 40, and the
        // requests and the warning push the count above it.
        QVERIFY(model->entries()->rowCount() > 40);
        uitest::screenshot(f->view.get(), "logs_viewer");

        uitest::tap(item("chip_0"));
        // Switching the chip off and on has to give back the count taken at the start.
        QTRY_COMPARE(model->entries()->rowCount(), requestRows);
        // Stays at -1 when no row carries the error role, and the check after the loop stops the
        // test before that value could reach toggle.
        int failed = -1;
        for (int i = 0; i < model->entries()->rowCount() && failed < 0; ++i)
            if (model->entries()
                    ->data(model->entries()->index(i), ui::debug::LogEntriesModel::ErrorRole)
                    .toBool())
                failed = i;
        QVERIFY(failed >= 0);
        model->toggle(failed);  // the failed request, opened with its tree
        QVERIFY(model->requestPayload(failed));
        uitest::settle(f->view.get());
        uitest::screenshot(f->view.get(), "logs_viewer_request");

        uitest::tap(item("logsExport"));
        const QStringList files =
            QDir(QString::fromStdString(f->link->folder())).entryList({"logs-*.txt"});
        // The count is checked before files[0] is used; it also shows that one tap writes one
        // file.
        QCOMPARE(files.size(), 1);
        QFile file(QDir(QString::fromStdString(f->link->folder())).filePath(files[0]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text, model->exportText());
        // The chip is on again by now and this line has no "request" in it, so it is in the file
        // only because the export ignores the filter.
        QVERIFY(text.contains("ToolsStorage get[key0]"));  // hidden entries too
        QVERIFY(!f->link->toaster->messages.empty());
        // The toast has to name the file just written. The list is checked for being empty first,
        // since back() on an empty vector is undefined.
        QVERIFY(QString::fromStdString(f->link->toaster->messages.back()).contains(files[0]));
    }

    // The bug icon over the idle carousel: the pictures it pages through, the index, and the
    // addresses that failed with the reason, next to what the context sent.
    void idlePayloadShowsTheCarousel() {
        setUpDebug("");
        // Registered and filled before the idle model is built, so the payload it makes already
        // has the promo list and the failed address.
        auto contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        ServiceRegistry::instance().registerSingleton(contexts);
        // The file names differ so that each picture can be traced through the text by its name
        // alone.
        const std::string shown1 = "http://127.0.0.1:9/idle-borsch.png";
        const std::string broken = "http://127.0.0.1:9/idle-removed.png";
        const std::string shown2 = "http://127.0.0.1:9/idle-bliny.png?key=secret";
        contexts->setContextJson(support::format::Json{
            {"orderOpened", false}, {"greetingPromoImages", {shown1, broken, shown2}}});
        contexts->addFailedImage(broken);
        ui::idle::WidgetIdleModel idle;
        auto* handle = idle.debugPayload();
        QCOMPARE(handle->title(), QString("WidgetIdleState"));
        const QString text = handle->text();
        // The text lists each value on a line of its own: "images_1: <address>", the failed
        // addresses as "<address>: <reason>".
        const QStringList lines = text.split('\n');
        // The anchor and the optional number pick out one field: "images" matches "images_1: ..."
        // but neither "greetingPromoImages_1: ..." nor "failedImages...", and "currentIndex"
        // matches its single line without a number.
        const auto linesOf = [&](const QString& prefix) {
            return lines.filter(QRegularExpression("^" + prefix + "(_\\d+)?: "));
        };
        QVERIFY2(linesOf("images").join('\n').contains("idle-borsch.png"), qPrintable(text));
        QVERIFY(linesOf("images").join('\n').contains("idle-bliny.png"));
        QVERIFY(!linesOf("images").join('\n').contains("idle-removed.png"));
        QVERIFY(text.contains("idle-removed.png: did not load"));
        // A colon and a space after an address introduce a reason, so this text may not follow a
        // picture that did not fail.
        QVERIFY(!text.contains("idle-borsch.png: "));
        // The context's list is reported as it was sent, with all three addresses, although the
        // carousel dropped the failed one.
        QCOMPARE(linesOf("greetingPromoImages").size(), 3);
        QCOMPARE(linesOf("currentIndex").join(""), QString("currentIndex: 0"));

        // Pushed straight onto the navigator, so no PIN step is involved; the page receives the
        // handle through its "payload" property.
        f->navigator()->pushPage(ui::shell::uiUrl("debug/ScreenDebugData.qml"),
                                 {{"payload", QVariant::fromValue<QObject*>(handle)}});
        QTRY_COMPARE(top(), QString("ScreenDebugData"));
        QTRY_VERIFY(item("payloadTree"));
        uitest::waitForRoutes(f->root());
        auto* tree =
            item("payloadTree")->property("tree").value<ui::debug::WidgetDebugDataModel*>();
        QVERIFY(tree);
        QVERIFY(tree->rowCount() > 4);
        // The keys are collected first and toggled in a second loop, because opening a node
        // changes the rows being walked. A key still points to its node after other nodes have
        // opened, while a row number would shift.
        QStringList open;
        for (const auto& row : tree->rows())
            if (row.plain.startsWith("images") || row.plain.startsWith("failedImages"))
                open << row.key;
        for (const auto& key : open) tree->toggle(key);
        uitest::screenshot(f->view.get(), "payload_viewer_idle");
    }

    // Follows one payload through the tree's closed and opened rows, a search, and the shared
    // file, whose text must match the payload's own.
    void payloadViewerSearchesAndShares() {
        setUpDebug("");
        support::debug::DebugPayload payload("ScreenHome");
        payload.put("terminalId", std::string("t-42"));
        payload.put("config",
                    support::format::Json{
                        {"data", {{"settings_pin", "***"}, {"session_timeout_minutes", 30}}}});
        payload.put("context",
                    support::format::Json{{"order",
                                           {{"items",
                                             {{{"name", "Latte"}, {"price", "3.50"}},
                                              {{"name", "Bagel"}, {"price", "2.10"}}}}}}});
        auto* handle = new ui::debug::DebugPayloadHandle(payload);
        f->navigator()->pushPage(ui::shell::uiUrl("debug/ScreenDebugData.qml"),
                                 {{"payload", QVariant::fromValue<QObject*>(handle)}});
        QTRY_COMPARE(top(), QString("ScreenDebugData"));
        QTRY_VERIFY(item("payloadTree"));
        uitest::waitForRoutes(f->root());
        auto* tree =
            item("payloadTree")->property("tree").value<ui::debug::WidgetDebugDataModel*>();
        QVERIFY(tree);
        // Closed nodes: item titles, plain values and list titles only.
        QCOMPARE(tree->rowCount(), 6);
        tree->toggle(tree->rows()[5].key);  // "order  { 1 }"
        // Opening "order" adds one row, the title of "items"; the two products inside it stay
        // closed.
        QCOMPARE(tree->rowCount(), 7);
        tree->setSearch("latte");
        // Only the context matches; its list title is marked, not opened further.
        QCOMPARE(tree->rows().front().plain, QString("context"));
        // An alpha of 77 out of 255 is about 30 percent, so the text stays readable through the
        // red mark.
        QCOMPARE(tree->rows().front().background, QColor(255, 0, 0, 77));
        uitest::screenshot(f->view.get(), "payload_viewer");
        // Cleared before sharing, since the file is compared below with the text for an empty
        // filter.
        tree->setSearch("");

        uitest::tap(item("payloadShare"));
        QFile file(QDir(QString::fromStdString(f->link->folder())).filePath("debug.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text, QString::fromStdString(payload.toFilteredText("")));
        QVERIFY(text.contains("settings_pin: ***"));
    }

    // The tool works in two steps, an address lookup and then the picture, and the overlay follows
    // it: an error text, the image, its offset, and the width the panel takes from the content.
    void mockUpOverlayOverTheUi() {
        setUpDebug("");
        const QByteArray png = pngOf({430, 900}, QColor(0, 120, 255));
        f->backend.server.handler = [&](const vitrel::testsupport::SeenRequest& r) {
            // The lookup answers with a picture address on this same server, so the next request
            // comes back here and gets the PNG. The key "1:2" is the node that the link below
            // writes as node-id=1-2.
            if (r.path.startsWith("/v1/images/"))
                return vitrel::testsupport::Answer::json(
                    R"({"images":{"1:2":")" + f->backend.server.baseUrl() + R"(/img.png"}})");
            return vitrel::testsupport::Answer{200, png};
        };
        auto figma = ServiceRegistry::instance().get<support::figma::ToolsFigma>();
        // The overlay wraps a page the way the application root wraps the navigator.
        QTemporaryDir dir;
        const QString file = dir.filePath("Overlay.qml");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            "import QtQuick\nimport Vitrel.Ui\nWidgetToolsFigma { Rectangle { anchors.fill: "
            "parent; color: \"#f0e0c0\"; Text { anchors.centerIn: parent; text: \"content\"; "
            "font.pixelSize: 32 } } }\n");
        // Closed before the page is pushed, so the text is flushed to disk by the time the QML
        // engine reads it.
        out.close();
        f->navigator()->pushPage(QUrl::fromLocalFile(file));
        QTRY_COMPARE(top(), QString("Overlay"));
        QTRY_VERIFY(uitest::find(f->root(), "figmaContent"));
        auto* content = uitest::find(f->root(), "figmaContent");
        // Measured while the tool is off; the later checks compare against it to see the panel
        // take its room and give it back.
        const qreal fullWidth = content->width();

        figma->setFigmaEnabled(true);
        auto bad = uitest::start(figma->setFigmaUrl("https://www.figma.com/file/KEY/x"));
        QTRY_VERIFY(bad->done);
        // This link has no node-id, so there is no picture to ask for. The run still ends, with
        // the error shown in the panel.
        QTRY_COMPARE(item("figmaError")->property("text").toString(),
                     QString("Error: not extracted"));
        QVERIFY(content->width() < fullWidth);

        auto good =
            uitest::start(figma->setFigmaUrl("https://www.figma.com/file/KEY/x?node-id=1-2"));
        QTRY_VERIFY(good->done);
        QTRY_VERIFY(item("figmaImage"));
        // The model hangs on the overlay itself, which is the parent of the content item.
        auto* overlay = uitest::find(f->root(), "figmaContent")->parentItem();
        auto* model = overlay->property("model").value<ui::debug::WidgetToolsFigmaModel*>();
        QVERIFY(model);
        QVERIFY(model->hasImage());
        uitest::settle(f->view.get());
        uitest::screenshot(f->view.get(), "figma_overlay");

        // A short tap on a step button moves by 0.1; holding repeats by 0.2 after 500 ms.
        model->stepPressed(1);
        model->stepReleased();
        QCOMPARE(model->offset(), 0.1);
        model->stepPressed(1);
        QTest::qWait(1000);  // held for a second
        model->stepReleased();
        // From 0.1, passing 2.0 takes about ten repeats of 0.2 within the half second left after
        // the first 500 ms. The range is wide because timers fire unevenly on a busy machine.
        QVERIFY2(model->offset() > 2.0 && model->offset() < 7.5,
                 qPrintable(QString::number(model->offset())));
        model->setOffset(99999);
        // The offset is limited: 99999 is cut to the upper bound of 4000 and not refused.
        QCOMPARE(model->offset(), 4000.0);

        figma->setFigmaEnabled(false);
        QTRY_COMPARE(content->width(), fullWidth);

        // Switched on again, the overlay shows its whole panel, still bound to the model.
        figma->setFigmaEnabled(true);
        QTRY_VERIFY(uitest::findVisible(f->root(), "figmaPanel"));
        // The same pointer as before: the model outlives switching the tool off and on, and the
        // panel is bound to it again, not to a new one.
        QCOMPARE(uitest::findVisible(f->root(), "figmaPanel")
                     ->property("model")
                     .value<ui::debug::WidgetToolsFigmaModel*>(),
                 model);
        QTRY_VERIFY(uitest::findVisible(f->root(), "figmaOffset"));
        figma->setFigmaEnabled(false);
    }
};

// Qt Test runs all the slots on one object of the class, which is why f is released in cleanup and
// not left to the destructor.
QTEST_MAIN(ScreenDebugTest)
#include "screendebugtest.moc"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
