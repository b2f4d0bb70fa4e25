// The idle carousel over a long run. Phase 1: N automatic advances with a short advance time and
// a short transition; resident memory (VmRSS) and the number of items in the scene after a
// warm-up and at the end. Phase 2: the carousel as shipped (6 s advance, 500 ms transition) for
// S seconds; the process's CPU time over that wall time, and the frames drawn (frames come only
// from transitions: about 30 per advance at 60 Hz).
//
//   idlebench [--advances N] [--idle-seconds S] [--pictures P]
//
// Run it offscreen on the software renderer:
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/release/bench/idle/idlebench

#include <sys/resource.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "GreetingFixtures.h"
#include "UiTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/idle/WidgetIdleModel.h"

using namespace vitrel;

namespace {

double rssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int countItems(QQuickItem* item) {
    int n = 1;
    for (auto* child : item->childItems()) n += countItems(child);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int advances = 10000;
    int idleSeconds = 60;
    int pictures = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--advances"))
            advances = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--idle-seconds"))
            idleSeconds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--pictures"))
            pictures = std::atoi(argv[i + 1]);
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    linktest::LinkEnvironment link("http://127.0.0.1:9");
    uitest::UiEnvironment ui;
    auto contexts = std::make_shared<app::services::ServiceAppContext>(
        vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
    support::registry::ServiceRegistry::instance().registerSingleton(contexts);
    // The carousel fetches its pictures over HTTP through the picture service, as on site.
    greetingtest::PictureServer server(dir.path() + "/slides");
    greetingtest::registerPictures(dir.path() + "/cache");
    contexts->setContextJson(greetingtest::idleContext(greetingtest::drawSlides(server, pictures)));

    auto view = ui.view(QStringLiteral("idle/WidgetIdle.qml"), QSize(1024, 768));
    if (!view) return 1;
    QQuickItem* root = view->rootObject();
    auto* model =
        qobject_cast<ui::idle::WidgetIdleModel*>(root->property("model").value<QObject*>());
    if (!model) return 1;
    int frames = 0;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    // Phase 1.
    int steps = 0;
    QObject::connect(model, &ui::idle::WidgetIdleModel::advance, [&steps](int, int) { ++steps; });
    root->setProperty("transitionDuration", 4);
    model->setAdvanceInterval(8);
    const int warmUp = std::min(200, advances / 10);
    while (steps < warmUp) QTest::qWait(50);
    const double rssStart = rssMb();
    const int itemsStart = countItems(root);
    while (steps < advances) QTest::qWait(50);
    const double rssEnd = rssMb();
    const int itemsEnd = countItems(root);
    std::printf(
        "advances %d: RSS %.1f MB after %d, %.1f MB at the end; scene items %d -> %d; page %.0f\n",
        advances, rssStart, warmUp, rssEnd, itemsStart, itemsEnd, model->position());

    // Phase 2.
    root->setProperty("transitionDuration", 500);
    model->setAdvanceInterval(6000);
    QTest::qWait(1000);
    frames = 0;
    const int stepsBefore = steps;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(idleSeconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    std::printf(
        "idle %.0f s: CPU %.2f s = %.2f %% of one core; %d advances, %d frames (%.1f per "
        "advance)\n",
        seconds, cpu, 100.0 * cpu / seconds, steps - stepsBefore, frames,
        steps > stepsBefore ? double(frames) / (steps - stepsBefore) : 0.0);
    return 0;
}
