// The promotions bar after many automatic advances: resident memory and the number of items in
// the scene after the first 200 advances and after the last, with the bar paging every 20 ms
// over four items (a group of dishes and three promotions with pictures). Prints one line per
// measurement and a summary; --advances N changes the count (default 10 000).
//
//   build/release/bench/promo/promobench [--advances 10000]

#include <QFile>
#include <QGuiApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "PromoFixtures.h"
#include "UiTestSupport.h"
#include "app/services/assets/ServiceDishImages.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"

using namespace vitrel;

namespace {

// Takes the resident size from the VmRSS line of /proc/self/status, which the kernel gives in kB:
// "VmRSS:   51200 kB" loses its six-character label and padding, leaves 51200 as the first word
// and comes back as 50.0. A result of 0 means that the file could not be opened or had no such
// line.
double rssMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Counts the item itself and then recurses through its visual children, so a leaf gives 1. Hidden
// items count too; the pointer must not be null.
int countItems(QQuickItem* item) {
    int n = 1;
    for (auto* child : item->childItems()) n += countItems(child);
    return n;
}

// Counts the changes of the bar's current index (one per advance).
class Counter : public QObject {
    Q_OBJECT
public:
    explicit Counter(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}
public Q_SLOTS:
    // Has to be a slot, since connectNotifySignal in main finds it through the meta-object by its
    // SLOT() signature.
    void changed() { m_onChange(); }

private:
    std::function<void()> m_onChange;
};

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QGuiApplication is constructed, so the default must be
    // in the environment before that. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int advances = 10000;
    const QStringList args = app.arguments();
    // An index above 0 rules out both "not found" (-1) and the program name; a trailing --advances
    // without a value leaves the default.
    if (const auto i = args.indexOf(QStringLiteral("--advances")); i > 0 && i + 1 < args.size())
        advances = args[i + 1].toInt();

    QTemporaryDir dir;
    QHttpServer server;
    server.route("/dish.png", [] {
        return QHttpServerResponse("image/png", promotest::platePicture(QColor("#7b3f1d")));
    });
    server.route("/banner.png", [] {
        return QHttpServerResponse("image/png",
                                   promotest::bannerPicture(QColor("#6c3483"), QColor("#f5cba7")));
    });
    // Port 0 lets the system pick a free port, which the picture URLs below then carry.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    const auto url = [port](const char* path) {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(port)
            .arg(QLatin1String(path))
            .toStdString();
    };

    uitest::UiEnvironment env;
    auto contexts = std::make_shared<app::services::ServiceAppContext>(
        vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
    auto& registry = support::registry::ServiceRegistry::instance();
    registry.registerSingleton(contexts);
    registry.registerSingleton(std::make_shared<app::services::ServiceDishImages>(
        (dir.path() + "/cache").toStdString(),
        app::services::ServiceDishImages::Collaborators{
            .bus = vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>(),
            .mode = [] { return std::optional<std::string>("color_right"); },
            .storedConcurrentFetches = {}}));
    promotest::Json dishes = promotest::Json::array();
    for (const char* name : {"Сырники", "Медовик", "Чай с чабрецом", "Квас"})
        dishes.push_back(promotest::dish(name, 290, 180, "г", url("/dish.png")));
    promotest::Json promos = promotest::Json::array();
    for (const char* name :
         {"!code!ЩИ20!code! Скидка @GENERAL@20%@GENERAL@", "Десерт в подарок", "Двойные баллы"})
        promos.push_back(promotest::promotion(name, url("/banner.png")));
    // The context is set before the view is created, so the service already holds the dishes and
    // promotions when the bar loads.
    contexts->setContextJson(promotest::barContext(dishes, promos));

    auto view = env.view(QStringLiteral("promo/WidgetPromoBar.qml"), QSize(540, 600));
    if (!view) return 1;
    QQuickItem* root = view->rootObject();
    QObject* model = root->property("model").value<QObject*>();
    model->setProperty("advanceDuration", 8);
    // At 20 ms per advance, the default 10 000 advances take at least about 200 seconds.
    model->setProperty("advanceInterval", 20);

    int changes = 0;
    double startRss = 0;
    int startItems = 0;
    Counter counter([&] {
        ++changes;
        // What the first 200 advances load or cache is already in this baseline, so it stays out
        // of the reported growth.
        if (changes == 200) {
            startRss = rssMiB();
            startItems = countItems(root);
            std::printf("after %d advances: RSS %.1f MiB, %d items, page %d\n", changes, startRss,
                        startItems, root->property("currentPage").toInt());
            std::fflush(stdout);
        }
        // A separate check, not an else: with --advances 200 both blocks run on the same change
        // and the growth is close to zero.
        if (changes == advances) {
            const double endRss = rssMiB();
            const int endItems = countItems(root);
            std::printf("after %d advances: RSS %.1f MiB, %d items, page %d\n", changes, endRss,
                        endItems, root->property("currentPage").toInt());
            std::printf("RSS growth %.1f MiB, item growth %d\n", endRss - startRss,
                        endItems - startItems);
            std::fflush(stdout);
            // Quitting through a zero timer lets this handler return to the bar's notify signal
            // first.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    // The property is reached by name, and only index changes after this connection are counted.
    QQmlProperty(root, QStringLiteral("currentIndex"))
        .connectNotifySignal(&counter, SLOT(changed()));
    return app.exec();
}

#include "promobench.moc"
#include "support/events/ToolsEventBus.h"
