/*
 * Runs the display's real start-up and then tries out its brand files, fonts, pictures, plugins
 * and screens, printing a result line per part and returning 1 when a part failed. A part lies
 * between Report::begin() and Report::end(); framework errors raised in between reach it through
 * the shared g_warnings list, which the installed message handler fills. The services come from
 * the process-wide registry, so App::init() has to succeed before the checks that look something
 * up. The screen checks drive one mounted window: they open a route or change some state, poll the
 * item tree until the expected items show, report, and close the route again so that the next
 * check finds its own on top.
 */
#include "startup/SelfCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTimer>

#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/fonts/FontsLoader.h"
#include "app/branding/text/Translate.h"
#include "app/config/Config.h"
#include "app/models/AppContext.h"
#include "app/services/assets/ServiceAssets.h"
#include "app/services/assets/ServiceDishImages.h"
#include "app/services/intake/ServiceAppContext.h"
#include "startup/App.h"
#include "support/debug/DebugPayload.h"
#include "support/figma/ToolsFigma.h"
#include "support/format/PathText.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/debug/DebugFiles.h"
#include "ui/debug/DebugOverlaySource.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/debug/ScreenDebugModel.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogSettingsPin.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/ToolsFlushbar.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/ToolsProgressIndicator.h"
#include "ui/widgets/WidgetAlertModel.h"

namespace vitrel::app {

using namespace std::chrono_literals;
using support::registry::ServiceRegistry;

namespace {

// Short form of a look-up in the process-wide registry. The checks hold no services of their own,
// so what they see is the same instance that the screens use.
template <class T>
std::shared_ptr<T> get() {
    return ServiceRegistry::instance().get<T>();
}

// QML warnings (and critical framework messages) since the current part began.
QStringList g_warnings;
// The handler that was active when run() installed collectWarnings(). Messages are passed on to
// it, and run() puts it back at the end.
QtMessageHandler g_previousHandler = nullptr;

// Decides what counts as an error by the same rule as the application's own hook,
// isFrameworkError(). simplified() folds line breaks and runs of spaces into single spaces,
// because a warning over several lines would break the one-line-per-part report. Each message is
// passed on, counted or not, so the normal log stays complete.
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (App::isFrameworkError(type, context)) g_warnings << text.simplified();
    if (g_previousHandler) g_previousHandler(type, context, text);
}

/// The report: one line per part, a summary at the end.
class Report {
public:
    // Drops what was raised since the last end(), for example while a route was closing, so that
    // it is not blamed on the part that starts now.
    void begin() { g_warnings.clear(); }

    /// The part is good when `problem` is empty and no QML warning came since begin().
    void end(const QString& part, const QString& problem, const QString& detail = {}) {
        // Problem and warnings are joined into one line: the problem "not shown" with one warning
        // prints "FAIL  toast: not shown; QML warning: ...". A part without a problem of its own
        // still fails when a warning came.
        QStringList faults;
        if (!problem.isEmpty()) faults << problem;
        // as_const keeps the range loop from detaching the Qt list, which would copy it when it is
        // shared.
        for (const auto& warning : std::as_const(g_warnings))
            faults << QStringLiteral("QML warning: ") + warning;
        g_warnings.clear();
        const bool good = faults.isEmpty();
        (good ? m_ok : m_failed) += 1;
        QString line = (good ? QStringLiteral("ok    ") : QStringLiteral("FAIL  ")) + part;
        // The detail is printed for good parts only, so callers may pass one that makes no sense
        // after a failure, such as the 0x0 size of an unreadable picture.
        if (good && !detail.isEmpty()) line += QStringLiteral(" (") + detail + QLatin1Char(')');
        if (!good) line += QStringLiteral(": ") + faults.join(QStringLiteral("; "));
        std::printf("%s\n", line.toUtf8().constData());
        // stdout is fully buffered when it goes to a pipe or a file. Flushing after each part
        // keeps the finished lines even if a later part crashes the process.
        std::fflush(stdout);
    }

    /// A part that cannot be good or bad here (an optional plugin that is absent).
    void note(const QString& part, const QString& detail) {
        // Touches neither counter, so notes do not appear in the totals of the summary.
        std::printf("info  %s (%s)\n", part.toUtf8().constData(), detail.toUtf8().constData());
        std::fflush(stdout);
    }

    int ok() const { return m_ok; }
    int failed() const { return m_failed; }

private:
    int m_ok = 0;
    int m_failed = 0;
};

// Polls `done` about every 20 ms until it holds or `limit` has passed. The sleep hands control
// back to the event loop, without which no frame, timer or route could make progress. The
// condition is tested before the clock, so it is tried at least once, even with a limit of zero.
// Conditions that capture by reference rely on the caller awaiting the task at once, which keeps
// the captured locals alive.
QCoro::Task<bool> waitFor(std::function<bool()> done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count()) co_return false;
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

// Depth-first search by objectName through the visual children; the first match wins and a null
// root gives null. With `visibleOnly` a hidden item ends the search of its whole branch, which
// loses nothing, because the children of an invisible item are not visible either.
QQuickItem* findItem(QQuickItem* root, const QString& name, bool visibleOnly) {
    if (!root || (visibleOnly && !root->isVisible())) return nullptr;
    if (root->objectName() == name) return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        if (auto* found = findItem(child, name, visibleOnly)) return found;
    return nullptr;
}

// A picture for the sample contexts, served on the loopback interface: the pictures of a
// context go through the display's own picture loading and cache.
class PictureServer {
public:
    // Answers whatever path is asked for with the same PNG. The connections capture `this`, so the
    // object must stay where it was built for as long as pictures may be requested.
    explicit PictureServer(QByteArray png) : m_png(std::move(png)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The blank line ends the request header. Nothing else of the request is
                    // looked at, neither the method nor the path.
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(m_png.size()) +
                                  "\r\nConnection: close\r\n\r\n" + m_png);
                    // Closes only after the pending bytes are written, so the picture is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server. Without this they would pile up until
                // the server itself goes.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so a fixed port already in use cannot spoil the
        // check. url() reads the chosen port back, which is why listening starts in the
        // constructor.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& name) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
    }

private:
    QByteArray m_png;
    // Declared after m_png and therefore destroyed first: the sockets, whose handlers read m_png,
    // go together with the server while the bytes still exist.
    QTcpServer m_server;
};

// The sample contexts: an open order with a loyalty client, promotions and recommendations;
// the same order on the payment screen; and no order with carousel pictures.
std::string orderContext(const PictureServer& pictures, bool payment) {
    // The JSON is pieced together from raw strings, with picture addresses and the screen name put
    // in between, so the quotes around each inserted value belong to the neighbouring pieces.
    // `payment` changes nothing but currentIikoScreen. Prices come both as text ("350.50") and as
    // numbers (40, 520), and itemType takes the values 1, 2 and 3, so the parser meets each of
    // these shapes.
    const auto url = [&](const char* name) { return pictures.url(name).toStdString(); };
    return R"({"terminalId": "self-check", "greetingText": "Self-check",
  "greetingPromoImages": [")" +
           url("carousel.png") + R"("],
  "currentIikoScreen": ")" +
           (payment ? "OrderPayScreen" : "OrderEditScreen") + R"(",
  "orderOpened": true,
  "order": {"id": "self-check-order", "number": 1, "status": "New", "discountAmount": "10",
    "orderItems": [
      {"itemType": 1, "primary": {"name": "Self-check dish", "quantity": 2, "price": "350.50",
        "modifiers": [{"name": "Sauce", "quantity": 1, "price": 40}]}, "modifiers": []},
      {"itemType": 3, "primary": {"name": "Self-check set", "quantity": 1, "price": 520,
        "modifiers": []}, "secondary": {"name": "Drink", "quantity": 1, "price": 90}},
      {"itemType": 2, "modifiers": [{"name": "Cutlery", "quantity": 1, "price": 0}]}],
    "loyalty": {
      "recommendations": [{"name": "Dessert", "tags": ["new"], "imageUrl": ")" +
           url("dish.png") + R"(", "price": "320", "weight": 120, "weightType": "g"}],
      "promotions": [
        {"name": "!code!CODE!code! Promotion @GENERAL@for everyone@GENERAL@", "tags": [],
         "imageUrl": ")" +
           url("promo.png") + R"("},
        {"name": "Second promotion", "tags": [], "imageUrl": ""}],
      "anonymousGreetingText": "Hello", "anonymousLoyaltyText": "Scan the code",
      "anonymousQrData": "https://example.invalid/join", "clientGreetingMessage": "Hello, Anna",
      "clientPointsTotal": 1250, "clientPointsAvailable": 1000, "orderPointsSpent": 10,
      "orderPointsEarned": 38, "promotionsApplied": 1, "bonusEarnEnabled": true,
      "loyaltyEnabled": true},
    "client": {"name": "Anna", "surname": "S", "phoneNumber": "+70000000000",
      "cardNumber": "7700123456", "imageUrl": ")" +
           url("client.png") + R"("}}})";
}

// Has no "order" object at all and orderOpened set to false. Two pictures give the carousel a
// second page to move to.
std::string idleContext(const PictureServer& pictures) {
    return R"({"terminalId": "self-check", "greetingText": "Self-check",
  "greetingPromoImages": [")" +
           pictures.url("carousel-1.png").toStdString() + R"(", ")" +
           pictures.url("carousel-2.png").toStdString() + R"("],
  "currentIikoScreen": "MainScreen", "orderOpened": false})";
}

QString pathText(const std::filesystem::path& path) {
    return support::format::pathToQString(path);
}

// The formats that the display's picture requests ask for, and SVG for the bundle's icons.
QStringList neededImageFormats() {
    // SVG is put in first because the bundle needs it whatever the header asks for. From a header
    // "image/png, image/webp" the loop takes the part after each slash and gives svg, png, webp;
    // entries without a slash and repeated formats are skipped.
    QStringList formats{QStringLiteral("svg")};
    const auto accepted = QString::fromLatin1(services::ServiceDishImages::acceptHeader());
    for (const auto& type : accepted.split(QLatin1Char(','))) {
        const QString format = type.section(QLatin1Char('/'), 1).trimmed().toLower();
        if (!format.isEmpty() && !formats.contains(format)) formats << format;
    }
    return formats;
}

// The plugin file that reads a format; empty when Qt reads it itself.
QString pluginOfFormat(const QString& format) {
    // Reads the metadata embedded in the plugin files, which does not load the libraries, and
    // returns the first file whose "Keys" list names the format. The folders are tried in the
    // order of libraryPaths(). Ask only about supported formats: an empty result does not tell a
    // built-in format from an unknown one.
    for (const auto& folder : QCoreApplication::libraryPaths()) {
        QDirIterator files(folder + QStringLiteral("/imageformats"), QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            const auto keys = QPluginLoader(file)
                                  .metaData()
                                  .value(QStringLiteral("MetaData"))
                                  .toObject()
                                  .value(QStringLiteral("Keys"))
                                  .toArray();
            if (keys.contains(format)) return file;
        }
    }
    return {};
}

// The file of a platform plugin ("xcb"), empty when there is none.
QString platformPlugin(const QString& name) {
    // Builds the Linux file name of the plugin: "xcb" becomes platforms/libqxcb.so below each
    // library path, and the first existing file is returned.
    for (const auto& folder : QCoreApplication::libraryPaths()) {
        const QString file =
            folder + QStringLiteral("/platforms/libq") + name + QStringLiteral(".so");
        if (QFile::exists(file)) return file;
    }
    return {};
}

// Judges by what the services hold after start-up instead of reading the files a second time, so
// it shows what the screens will really get. It therefore needs a completed App::init().
void checkBrandFiles(Report& report, const config::Config& config) {
    const QString folder = pathText(config.assetsDir);
    report.begin();
    const auto texts = get<branding::Translate>()->size();
    report.end(QStringLiteral("brand texts ") + folder + QStringLiteral("/translate.txt"),
               texts > 0 ? QString() : QStringLiteral("no texts read"),
               QStringLiteral("%1 texts").arg(texts));
    report.begin();
    report.end(
        QStringLiteral("brand configuration ") + folder + QStringLiteral("/build_config.json"),
        get<branding::ServiceMirvelBuildConfig>()->hasBuildConfig()
            ? QString()
            : QStringLiteral("not read (see the log lines above)"));
    auto assets = get<services::ServiceAssets>();
    // Collects each alias whose file is absent as "alias → path", so one failed line names them
    // all instead of stopping at the first.
    QStringList missing;
    for (const auto& [alias, path] : assets->aliases())
        if (!assets->isAssetExists(alias)) missing << QString::fromStdString(alias + " → " + path);
    report.begin();
    report.end(QStringLiteral("brand asset list ") + folder + QStringLiteral("/build_assets.json"),
               missing.isEmpty() ? QString() : QStringLiteral("missing: ") + missing.join(", "),
               QStringLiteral("%1 entries").arg(assets->aliases().size()));
}

// Two passes: first whether each font file can be read, then whether each family the brand
// configuration asks for really resolves. The second can fail while the first is good, when the
// configuration names a family that no file provides.
void checkFonts(Report& report, const config::Config& config) {
    const QString fonts = pathText(config.assetsDir) + QStringLiteral("/fonts");
    QDirIterator files(fonts, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        report.begin();
        // Returns -1 for a file that is not a usable font. A font added here stays registered for
        // the process, so it is also available to the family pass below.
        const int id = QFontDatabase::addApplicationFont(file);
        report.end(QStringLiteral("font file ") + file,
                   id < 0 ? QStringLiteral("not a font the display can read") : QString(),
                   QFontDatabase::applicationFontFamilies(id).join(QStringLiteral(", ")));
    }
    const auto families = branding::FontsLoader::collectFamilies(
        get<branding::ServiceMirvelBuildConfig>()->getBuildConfig());
    for (const auto& name : families) {
        const QString family = QString::fromStdString(name);
        report.begin();
        // What the text renderer really draws with: a family that is not installed falls
        // back to another one without a word.
        const QString drawn = QFontInfo(QFont(family)).family();
        // A configured substitute counts as found: if "A" has the substitute "B" and the text is
        // drawn in "B", the part is good. Case is ignored because font systems may report a family
        // in another spelling than the configuration uses.
        const bool found = drawn.compare(family, Qt::CaseInsensitive) == 0 ||
                           QFont::substitutes(family).contains(drawn, Qt::CaseInsensitive);
        report.end(
            QStringLiteral("font family ") + family,
            found ? QString() : QStringLiteral("not installed; texts would be drawn in ") + drawn);
    }
}

// Covers the brand folder on disk and, through the ":/" path, the pictures compiled into the
// program as Qt resources.
void checkPictures(Report& report, const config::Config& config) {
    const QStringList patterns{QStringLiteral("*.png"),  QStringLiteral("*.jpg"),
                               QStringLiteral("*.jpeg"), QStringLiteral("*.svg"),
                               QStringLiteral("*.webp"), QStringLiteral("*.gif")};
    QStringList files;
    for (const QString& folder :
         {pathText(config.assetsDir), QStringLiteral(":/qt/qml/Vitrel/Ui")}) {
        QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    // The directory iterator promises no order. Sorting keeps the reports of two runs comparable.
    files.sort();
    for (const auto& file : std::as_const(files)) {
        report.begin();
        QImageReader reader(file);
        // Decodes the pixels and not just the header, so it needs a working plugin as well as a
        // readable file.
        const QImage image = reader.read();
        report.end(QStringLiteral("picture ") + file,
                   image.isNull() ? reader.errorString() : QString(),
                   QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
}

// Complements checkPictures(): a format that dish pictures may arrive in is tested here even when
// no bundled file uses it.
void checkPlugins(Report& report) {
    const auto supported = QImageReader::supportedImageFormats();
    for (const auto& format : neededImageFormats()) {
        report.begin();
        // Qt lists its formats as lower-case byte strings, hence the lower-casing in
        // neededImageFormats() and the conversion here.
        const bool found = supported.contains(format.toLatin1());
        const QString plugin = found ? pluginOfFormat(format) : QString();
        report.end(QStringLiteral("image format ") + format,
                   found ? QString() : QStringLiteral("no image plugin reads it"),
                   plugin.isEmpty() ? QStringLiteral("built in") : plugin);
    }
    report.begin();
    // Passes no problem, since the process is already running on this platform. The line is there
    // to name the plugin file; the detail is left out when no file is found.
    report.end(QStringLiteral("platform plugin ") + QGuiApplication::platformName(), {},
               platformPlugin(QGuiApplication::platformName()));
#ifdef Q_OS_LINUX
    // The kiosk's X11 session: the plugin and every library it needs must load.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return;
    report.begin();
    const QString xcb = platformPlugin(QStringLiteral("xcb"));
    // Loading the plugin makes the system resolve the libraries it depends on, which a test for
    // the file alone would not show. On failure errorString() carries the loader's own message. An
    // empty path is not loaded and is reported as not installed.
    QPluginLoader loader(xcb);
    const bool loads = !xcb.isEmpty() && loader.load();
    report.end(QStringLiteral("platform plugin xcb"),
               xcb.isEmpty() ? QStringLiteral("not installed")
               : loads       ? QString()
                             : loader.errorString(),
               xcb);
    const QString wayland = platformPlugin(QStringLiteral("wayland"));
    if (wayland.isEmpty())
        report.note(QStringLiteral("platform plugin wayland"),
                    QStringLiteral("not installed; Wayland sessions need qt6-wayland"));
#endif
}

/// Waits until the navigator's top route is `name` and its page is made, then for a frame.
QCoro::Task<QString> routeShown(QQuickWindow* window, QString name) {
    // Returns an empty text on success and the problem otherwise, so the result can go straight
    // into Report::end().
    auto navigator = get<ui::shell::ToolsNavigator>();
    const bool shown = co_await waitFor(
        [&] {
            // The name alone is not enough: a route can be on top before its page object exists,
            // and callers go on to use that page. Hidden items are searched too, because a route
            // may still be in its entry transition.
            if (navigator->currentRouteName() != name) return false;
            auto* route = findItem(window->contentItem(), QStringLiteral("route_") + name, false);
            return route && route->property("page").value<QObject*>() != nullptr;
        },
        10s);
    if (!shown)
        co_return QStringLiteral("not shown within 10 s (top route: %1)")
            .arg(navigator->currentRouteName());
    co_await QCoro::sleepFor(400ms);  // the entry transition and a few frames
    co_return QString();
}

// Null when the route is not in the window or has no page yet; callers have to test for it.
QObject* routePage(QQuickWindow* window, const QString& name) {
    auto* route = findItem(window->contentItem(), QStringLiteral("route_") + name, false);
    return route ? route->property("page").value<QObject*>() : nullptr;
}

// Closes whatever route is on top. The depth is read before closing, so going from 2 to 1 ends the
// wait. A depth that has not changed after 5 s is not reported here; the run simply goes on.
QCoro::Task<> closeTopRoute() {
    auto navigator = get<ui::shell::ToolsNavigator>();
    const int before = navigator->depth();
    navigator->closeRoute(navigator->topRouteId());
    co_await waitFor([&] { return navigator->depth() < before; }, 5s);
    co_await QCoro::sleepFor(400ms);  // the exit transition
}

/// Opens the save-as dialog of a viewer page the way its export and share buttons do on a
/// desktop, and closes it again.
QCoro::Task<> checkSaveAs(Report* report, QPointer<QObject> page, QString viewer) {
    report->begin();
    QObject* dialog = nullptr;
    if (page) {
        // The dialog is found by its class name because it is a private Qt class without a public
        // header. If the page holds several file dialogs, the last one found is used.
        const auto children = page->findChildren<QObject*>();
        for (QObject* child : children)
            if (child->inherits("QQuickFileDialog")) dialog = child;
    }
    if (!dialog) {
        report->end(QStringLiteral("save-as dialog of the ") + viewer,
                    QStringLiteral("no file dialog on the page"));
        co_return;
    }
    // The waits below let the event loop run, and the page may be destroyed meanwhile. The guard
    // then becomes null instead of dangling, and the part reports that the dialog did not open.
    QPointer<QObject> guard(dialog);
    // Called by name because the code knows the dialog only as a QObject; the same goes for
    // reject() below, which closes it as a cancel, with no file chosen.
    QMetaObject::invokeMethod(dialog, "open");
    const bool opened =
        co_await waitFor([&] { return guard && guard->property("visible").toBool(); }, 5s);
    co_await QCoro::sleepFor(300ms);
    if (guard) QMetaObject::invokeMethod(guard, "reject");
    co_await QCoro::sleepFor(200ms);
    report->end(QStringLiteral("save-as dialog of the ") + viewer,
                opened ? QString() : QStringLiteral("did not open"));
}

// Puts sample contexts into the context service and expects the home screen to follow. A context
// stays until the next one replaces it, so the states run in the order of the table: order,
// payment, idle.
QCoro::Task<> checkHomeStates(Report* report, QQuickWindow* window) {
    QByteArray png;
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x3c, 0xb6, 0x70));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Has to live through all the waits below, since the pictures are fetched while they run. As a
    // local of the coroutine it is destroyed only after the contexts are cleared.
    PictureServer pictures(png);
    auto contexts = get<services::ServiceAppContext>();
    auto* content = window->contentItem();

    // For each state, the items that must be visible at the same moment, by their objectName in
    // the QML code.
    const struct {
        const char* part;
        std::string json;
        std::vector<const char*> items;
    } states[] = {
        {"home screen with an order (greeting, promotions, order, summary)",
         orderContext(pictures, false),
         {"greetingPanel", "promoBarSlot", "orderList", "orderSummary"}},
        {"payment dialog", orderContext(pictures, true), {"paymentDialog"}},
        {"idle carousel", idleContext(pictures), {"idlePager", "idleImage"}},
    };
    for (const auto& state : states) {
        report->begin();
        QString problem;
        // The error is only noted in the handler, because C++ does not allow co_await inside a
        // catch block. A refused context skips the waiting and the loop goes on with the next
        // state.
        try {
            contexts->setContext(models::AppContext::fromJsonText(state.json));
        } catch (const std::exception& e) {
            problem = QStringLiteral("sample context refused: ") + QString::fromUtf8(e.what());
        }
        if (problem.isEmpty()) {
            const auto items = state.items;
            const bool shown = co_await waitFor(
                [&] {
                    for (const char* name : items)
                        if (!findItem(content, QString::fromLatin1(name), true)) return false;
                    return true;
                },
                10s);
            if (!shown) {
                // Searched again after the time-out, so the message names just the items still
                // absent: if only the summary failed to appear, it reads "not shown:
                // orderSummary".
                QStringList absent;
                for (const char* name : items)
                    if (!findItem(content, QString::fromLatin1(name), true))
                        absent << QString::fromLatin1(name);
                problem = QStringLiteral("not shown: ") + absent.join(QStringLiteral(", "));
            }
            // Keeps the part open while the content is busy. A warning in this second that
            // isFrameworkError() accepts fails the part, even when all the items were shown.
            co_await QCoro::sleepFor(1s);  // pictures arrive, counters and pages move
        }
        report->end(QString::fromLatin1(state.part), problem);
    }
    // Removes the sample order, so the checks that follow do not run on top of it.
    contexts->clear();
}

}  // namespace

// The result is meant as an exit code: 0 when no part failed, otherwise 1. A failed start-up or a
// window without a frame ends the run early, because the later parts need the services and a drawn
// window; other failures are counted and the run goes on.
QCoro::Task<int> SelfCheck::run(std::shared_ptr<config::Config> config) {
    Report report;
    std::printf("vitrel-display self-check: %s, Qt %s, platform %s\n",
                qPrintable(QCoreApplication::applicationVersion()), qVersion(),
                qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);

    // Brand files and preferences: the display's own start-up, with no backend behind it.
    report.begin();
    std::optional<QString> failure;
    try {
        co_await App::init(config);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Installed after init(), so it sits on top of whatever handler the start-up left in place.
    // Messages from init() itself are not collected: the first part depends on whether an
    // exception came.
    g_previousHandler = qInstallMessageHandler(collectWarnings);
    report.end(QStringLiteral("start-up (preferences, brand, services)"),
               failure.value_or(QString()));
    if (failure) {
        std::printf("self-check: failed (%d of %d parts)\n", report.failed(),
                    report.ok() + report.failed());
        co_return 1;
    }
    checkBrandFiles(report, *config);
    // Gives the detached font loader time to finish before checkFonts() asks which families
    // resolve.
    co_await QCoro::sleepFor(200ms);  // the font loader, started without waiting
    checkFonts(report, *config);
    checkPictures(report, *config);
    checkPlugins(report);

    // The application root with the home screen; without a pairing the connect dialog opens
    // after the first frame.
    report.begin();
    // Comes before the root is made and before the first look-up of the navigator, the toasts and
    // the progress tool.
    ui::shell::ApplicationRoot::install(ServiceRegistry::instance());
    auto root = std::make_unique<ui::shell::ApplicationRoot>();
    // Shared with the callback, so a frame drawn after this coroutine has given up still writes to
    // a living flag.
    auto firstFrame = std::make_shared<bool>(false);
    // Registered before mount(), so the first frame cannot come before someone listens for it.
    root->afterFirstFrame([firstFrame] { *firstFrame = true; });
    const bool mounted = root->mount();
    // Stays null both when mounting failed and when the first root object is not a window. It
    // belongs to the engine and must not be used after root.reset().
    QQuickWindow* window = nullptr;
    if (mounted && !root->engine()->rootObjects().isEmpty())
        window = qobject_cast<QQuickWindow*>(root->engine()->rootObjects().constFirst());
    // The condition reads the flag through a plain pointer (the flag outlives the wait): GCC 12
    // destroyed the temporary lambda of this co_await twice, and with a copy of the shared
    // pointer in it that freed the flag early and once more at the end.
    bool drawn = false;
    if (window) {
        const bool* shown = firstFrame.get();
        drawn = co_await waitFor([shown] { return *shown; }, 20s);
    }
    report.end(QStringLiteral("application root and home screen"),
               !window  ? QStringLiteral("the window could not be made")
               : !drawn ? QStringLiteral("no first frame within 20 s")
                        : QString());
    if (!drawn) {
        std::printf("self-check: failed (%d of %d parts)\n", report.failed(),
                    report.ok() + report.failed());
        co_return 1;
    }
    auto navigator = get<ui::shell::ToolsNavigator>();

    report.begin();
    const QString connect = co_await routeShown(window, QStringLiteral("connect"));
    report.end(QStringLiteral("connect dialog"), connect);
    co_await closeTopRoute();

    report.begin();
    // Started detached so that this coroutine can go on to find the dialog and close it; awaiting
    // show() here would hold it for as long as show() runs.
    ui::shell::startDetached(
        [](void) -> QCoro::Task<> { co_await ui::service::DialogSettingsPin::show(); }(),
        "self-check: settings PIN");
    const QString pin = co_await routeShown(window, QStringLiteral("settings_pin"));
    report.end(QStringLiteral("settings PIN dialog"), pin);
    co_await closeTopRoute();

    report.begin();
    {
        ui::widgets::WidgetAlertModel::Options alert;
        alert.title = QStringLiteral("Self-check");
        alert.message = QStringLiteral("An alert of the self-check");
        alert.isError = true;
        alert.secondaryButtonText = QStringLiteral("Cancel");
        // The options go in as a parameter, not as a capture: the lambda object dies at the end of
        // this statement, while parameters are kept in the coroutine's frame.
        ui::shell::startDetached(
            [](ui::widgets::WidgetAlertModel::Options options) -> QCoro::Task<> {
                co_await ui::widgets::WidgetAlertModel::show(std::move(options));
            }(std::move(alert)),
            "self-check: alert");
    }
    const QString alertShown = co_await routeShown(window, QStringLiteral("alert"));
    report.end(QStringLiteral("alert"), alertShown);
    co_await closeTopRoute();

    report.begin();
    get<ui::shell::ToolsFlushbar>()->show(QStringLiteral("Self-check"), QColor(0x3c, 0xb6, 0x70));
    const bool toast = co_await waitFor(
        [&] { return findItem(window->contentItem(), QStringLiteral("toastText"), true); }, 5s);
    report.end(QStringLiteral("toast"), toast ? QString() : QStringLiteral("not shown"));
    // Takes the toast away at once, so it does not lie over the parts that follow.
    get<ui::shell::ToolsFlushbar>()->dismiss();

    report.begin();
    auto progress = get<ui::shell::ToolsProgressIndicator>();
    // The key identifies this one showing of the overlay and is needed to hide it again.
    const auto key = progress->show(false, {});
    const bool overlay = co_await waitFor(
        [&] { return findItem(window->contentItem(), QStringLiteral("progressOverlay"), true); },
        5s);
    co_await QCoro::sleepFor(300ms);
    // Hidden before end(), so a warning raised while hiding still counts for this part.
    progress->hide(key);
    report.end(QStringLiteral("progress overlay"),
               overlay ? QString() : QStringLiteral("not shown"));
    co_await QCoro::sleepFor(300ms);

    co_await checkHomeStates(&report, window);

    // The diagnostics: no PIN is asked for here (it was shown above).
    config->defaultSettingsPin.clear();
    report.begin();
    get<ui::debug::DebugOverlaySource>()->openDebugScreen();
    const QString debugScreen = co_await routeShown(window, QStringLiteral("ScreenDebug"));
    report.end(QStringLiteral("debug screen"), debugScreen);

    report.begin();
    // If the page or its model is not there, nothing is opened and the wait below reports the logs
    // viewer as not shown; no separate message is needed.
    if (auto* page = routePage(window, QStringLiteral("ScreenDebug"))) {
        if (auto* model = page->property("model").value<ui::debug::ScreenDebugModel*>())
            model->openLogs();
    }
    const QString logs = co_await routeShown(window, QStringLiteral("ScreenLogs"));
    report.end(QStringLiteral("logs viewer"), logs);
    co_await checkSaveAs(&report, routePage(window, QStringLiteral("ScreenLogs")),
                         QStringLiteral("logs viewer"));
    // Two routes are open by now: this closes the logs viewer, the next call the debug screen
    // below it.
    co_await closeTopRoute();
    co_await closeTopRoute();

    report.begin();
    {
        // Payload and handle are gone before the wait below starts, so openPayload() must have
        // taken what it needs by the time it returns.
        support::debug::DebugPayload payload("SelfCheck");
        payload.put("order", support::format::Json{{"number", 1}, {"lines", 3}});
        ui::debug::DebugPayloadHandle handle(payload);
        get<ui::debug::DebugOverlaySource>()->openPayload(&handle);
    }
    const QString payloadViewer = co_await routeShown(window, QStringLiteral("ScreenDebugData"));
    report.end(QStringLiteral("payload viewer"), payloadViewer);
    co_await checkSaveAs(&report, routePage(window, QStringLiteral("ScreenDebugData")),
                         QStringLiteral("payload viewer"));
    co_await closeTopRoute();

    // Share and export: the text goes to a file in the data folder, then a copy goes where
    // the save-as dialog points.
    report.begin();
    {
        ui::debug::DebugFiles files;
        const QString saved =
            files.save(QStringLiteral("debug.txt"), QStringLiteral("self-check\n"), false);
        const QString copy =
            QDir(ui::debug::DebugFiles::folder()).filePath(QStringLiteral("self-check-copy.txt"));
        // The copy is tried only when the first file was written, so the report can tell the two
        // failures apart. Only the copy is removed afterwards; the saved file stays in the data
        // folder.
        const bool copied = !saved.isEmpty() && files.copyTo(saved, QUrl::fromLocalFile(copy));
        report.end(QStringLiteral("share and export files"),
                   saved.isEmpty() ? QStringLiteral("the file could not be written")
                   : !copied       ? QStringLiteral("the copy could not be written")
                                   : QString(),
                   saved);
        QFile::remove(copy);
    }

    report.begin();
    auto figma = get<support::figma::ToolsFigma>();
    figma->setFigmaEnabled(true);
    const bool panel = co_await waitFor(
        [&] { return findItem(window->contentItem(), QStringLiteral("figmaPanel"), true); }, 5s);
    co_await QCoro::sleepFor(300ms);
    // Switched off before the part is reported, so warnings from taking the panel down count as
    // well.
    figma->setFigmaEnabled(false);
    report.end(QStringLiteral("design mock-up overlay and panel"),
               panel ? QString() : QStringLiteral("the panel was not shown"));
    co_await QCoro::sleepFor(300ms);

    report.begin();
    {
        // A second root next to the running one, showing only the failure window. It is destroyed
        // at the end of this block, while the main window stays up.
        ui::shell::ApplicationRoot failureRoot;
        const bool made = failureRoot.mountFailure(QStringLiteral("Self-check"));
        co_await QCoro::sleepFor(300ms);
        report.end(QStringLiteral("start-up failure window"),
                   made ? QString() : QStringLiteral("the window could not be made"));
    }

    // Covers just the 200 ms that follow, since begin() empties the list first. With no problem to
    // pass, only a warning can fail it.
    report.begin();
    co_await QCoro::sleepFor(200ms);
    report.end(QStringLiteral("nothing else warned"), {});
    Q_UNUSED(navigator);

    // The window and its engine go while the application is still running and the collecting
    // handler is still in place. Messages from this come after the last end() and change no
    // result.
    root.reset();
    qInstallMessageHandler(g_previousHandler);
    // 40 good and 2 failed parts give "failed (2 of 42 parts)".
    const int total = report.ok() + report.failed();
    if (report.failed() > 0)
        std::printf("self-check: failed (%d of %d parts)\n", report.failed(), total);
    else
        std::printf("self-check: passed (%d parts)\n", total);
    std::fflush(stdout);
    co_return report.failed() > 0 ? 1 : 0;
}

}  // namespace vitrel::app
