// Message to pixel: an app context published on the display's exchange until the frame that
// shows it has been swapped, with the order panel on screen. Each message renames the order's
// last line ("Маркер <n>"); the time runs from the publish to the first swapped frame after
// which that name is a text of the scene.
//
//   pixelbench [--lines N]... [--messages M]      (default: --lines 50 --lines 200, 200 messages)
//
// The scene is drawn by Qt Quick's software renderer (set QT_QUICK_BACKEND to choose another)
// on the platform Qt picks: run it with QT_QPA_PLATFORM=offscreen, or under Xvfb with xcb. The
// broker is read from VITREL_BENCH_AMQP_HOST / _PORT (31900) / _USER / _PASSWORD / _VHOST, as
// the intake bench does. The peak resident memory of the process is printed at the end (run
// with a single --lines 200 for the figure of a 200-line order on screen).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "BrokerDriver.h"
#include "UiTestSupport.h"
#include "support/format/Json.h"

using namespace vitrel;
using namespace std::chrono_literals;
using support::format::Json;
using Clock = std::chrono::steady_clock;

namespace {

/// The bench order of `count` lines from the display's paired terminal.
Json orderContext(int count) {
    Json context = bench::orderContext(count);
    context["terminalId"] = intaketest::kPosTerminal;
    return context;
}

bool sceneShows(QQuickItem* item, const QString& text) {
    if (!item->isVisible()) return false;
    if (item->inherits("QQuickText") &&
        item->property("text").toString().compare(text, Qt::CaseInsensitive) == 0)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem* child) { return sceneShows(child, text); });
}

void runCase(int lines, int messages) {
    bench::BrokerDriver broker;
    uitest::UiEnvironment ui;
    broker.start();

    auto view = ui.view(QStringLiteral("order/WidgetOrder.qml"), QSize(1024, 768));
    if (!view) throw std::runtime_error("the order panel did not load");
    QQuickItem* root = view->rootObject();

    Json context = orderContext(lines);
    int sequence = 0;
    QString expected;
    Clock::time_point shownAt;
    QEventLoop loop;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] {
        if (expected.isEmpty() || !sceneShows(root, expected)) return;
        shownAt = Clock::now();
        expected.clear();
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    // One message; the time until its frame, or a negative value when it never came.
    const auto measure = [&]() -> double {
        ++sequence;
        const QString name = QStringLiteral("Маркер %1").arg(sequence);
        context["order"]["orderItems"].back()["primary"]["name"] = name.toStdString();
        const QByteArray bytes = broker.message(context);
        expected = name;
        const auto start = Clock::now();
        broker.publish(bytes);
        limit.start(10s);
        loop.exec();
        limit.stop();
        if (!expected.isEmpty()) return -1;
        return std::chrono::duration<double, std::milli>(shownAt - start).count();
    };

    for (int i = 0; i < 10; ++i)
        if (measure() < 0) throw std::runtime_error("warm-up message not shown within 10 s");
    std::vector<double> samples;
    for (int i = 0; i < messages; ++i) {
        const double ms = measure();
        if (ms < 0)
            throw std::runtime_error("message " + std::to_string(i) + " not shown within 10 s");
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%3d lines, %d messages: median %.2f ms, p99 %.2f ms, min %.2f ms, max %.2f ms\n",
                lines, messages, bench::percentile(samples, 0.5), bench::percentile(samples, 0.99),
                samples.front(), samples.back());
    std::fflush(stdout);
    broker.stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    std::vector<int> lines;
    int messages = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--lines" && i + 1 < args.size())
            lines.push_back(args[++i].toInt());
        else if (args[i] == "--messages" && i + 1 < args.size())
            messages = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "pixelbench: unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (lines.empty()) lines = {50, 200};
    std::printf(
        "platform %s, renderer %s, broker port %s\n", qPrintable(QGuiApplication::platformName()),
        qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ? "software"
                                                        : qPrintable(qgetenv("QT_QUICK_BACKEND")),
        bench::envOr("VITREL_BENCH_AMQP_PORT", "31900").c_str());
    try {
        for (int n : lines) runCase(n, messages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pixelbench: %s\n", e.what());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
