// Start-up with an order: process start until the frame that shows the last line of a 50-line
// order, which a paired display receives in the reply to its subscription.
//
//   orderstartbench [--runs N] [--lines N] [--platform NAME] [--display PATH] [--trace]
//
// The POS simulator runs in this process on a free HTTP port with publishing off, so the order
// reaches the display only through the subscription reply; its broker account is the bench
// broker's (VITREL_BENCH_AMQP_HOST / _PORT (31900) / _USER / _PASSWORD / _VHOST, as for the
// pixel bench), which the display connects to itself. Each run starts vitrel-display with a
// fresh data folder that already holds the pairing (the payload the simulator gives for its
// code, in preferences.json) and --exit-when-shown with the last line's name; the time runs
// from just before the process is started to its "shown after" line. The display's own figure
// (from entering main) is printed beside it. The display runs offscreen unless --platform
// names another Qt platform (xcb under Xvfb). With --trace the display logs at debug level and
// the first run's log lines are printed with their time since the process was started.

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "BrokerDriver.h"
#include "support/format/Json.h"
#include "testsupport/PosSimHarness.h"
#include "testsupport/TestFiles.h"

using namespace vitrel;
using support::format::Json;

namespace {

QString envOr(const char* name, const char* fallback) {
    return QString::fromStdString(bench::envOr(name, fallback));
}

bool writeFile(const QString& path, const std::string& text) {
    return testsupport::writeFile(path, QByteArray::fromStdString(text));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return bench::percentile(values, share);
}

struct Sample {
    double shownMs = 0;      // process start to the line, measured here
    double inProcessMs = 0;  // the display's own figure
};

// The display's log lines ("yyyy-MM-dd HH:mm:ss.zzzzzz [L] text") with their time since the
// process was started, each cut to one screen line.
void printTrace(const QString& path, const QDateTime& started) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    std::printf("trace of run 1 (ms since the process was started):\n");
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QDateTime at = QDateTime::fromString(line.left(23), "yyyy-MM-dd HH:mm:ss.zzz");
        if (!at.isValid()) continue;
        std::printf("%8lld  %s\n", static_cast<long long>(started.msecsTo(at)),
                    qPrintable(line.mid(27).left(110)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the simulator draws its pictures with QPainter
    int runs = 11;
    int lines = 50;
    QString platform = QStringLiteral("offscreen");
    QString display = QStringLiteral(VITREL_DISPLAY);
    bool trace = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--runs" && hasValue)
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--lines" && hasValue)
            lines = std::max(1, args[++i].toInt());
        else if (args[i] == "--platform" && hasValue)
            platform = args[++i];
        else if (args[i] == "--display" && hasValue)
            display = args[++i];
        else if (args[i] == "--trace")
            trace = true;
        else {
            std::fprintf(stderr, "orderstartbench: unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }

    QTemporaryDir work;
    const std::string lastName = "Десерт дня " + std::to_string(lines);
    const Json scenario = {
        {"name", "bench"},
        {"loop", false},
        {"steps", Json::array({{{"title", "order"},
                                {"delay_ms", 3600000},
                                {"context", bench::orderContext(lines, lastName)}}})}};
    if (!writeFile(work.filePath("scenario.json"), scenario.dump())) {
        std::fprintf(stderr, "orderstartbench: cannot write into %s\n", qPrintable(work.path()));
        return 1;
    }

    tools::possim::SimSettings settings;
    settings.amqpHost = envOr("VITREL_BENCH_AMQP_HOST", "127.0.0.1");
    settings.amqpPort = envOr("VITREL_BENCH_AMQP_PORT", "31900");
    settings.amqpUser = envOr("VITREL_BENCH_AMQP_USER", "vitrel-test");
    settings.amqpPassword = envOr("VITREL_BENCH_AMQP_PASSWORD", "vitrel-test");
    settings.amqpVhost = envOr("VITREL_BENCH_AMQP_VHOST", "vitrel");
    settings.amqpEnabled = false;  // the order comes with the subscription reply only
    settings.once = true;
    settings.scenarioFile = work.filePath("scenario.json");
    settings.imagesDir = work.filePath("images");
    tests::PosSimHarness sim(settings);
    if (sim.error) {
        std::fprintf(stderr, "orderstartbench: simulator: %s\n", qPrintable(*sim.error));
        return 1;
    }

    // The pairing a display keeps after the code was entered: the payload for the code.
    const QByteArray token = sim.token(settings.password);
    const auto payload = sim.send("GET", QStringLiteral("/api/v1/payload/") + settings.code, {},
                                  tests::PosSimHarness::bearer(token));
    if (token.isEmpty() || payload.status != 200) {
        std::fprintf(stderr, "orderstartbench: the simulator gave no pairing payload\n");
        return 1;
    }
    const std::string preferences =
        Json{{"ServicePayloads.keyPayload", payload.json().dump()}}.dump();
    const std::string base = sim.url(QString()).toStdString();
    const Json config = {{"authBaseUrl", base},
                         {"payloadsBaseUrl", base},
                         {"terminalsBaseUrl", base},
                         {"serviceAccountUsername", settings.username.toStdString()},
                         {"serviceAccountPassword", settings.password.toStdString()},
                         {"sentryDsn", ""}};
    if (!writeFile(work.filePath("config.json"), config.dump())) return 1;

    std::printf("display: %s\nplatform %s, %d lines, broker port %s, simulator %s\n",
                qPrintable(display), qPrintable(platform), lines, qPrintable(settings.amqpPort),
                base.c_str());
    std::vector<Sample> samples;
    for (int run = 1; run <= runs; ++run) {
        const QString data = work.filePath(QStringLiteral("data-%1").arg(run));
        QDir().mkpath(data);
        if (!writeFile(data + "/preferences.json", preferences)) return 1;

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        process.setProcessEnvironment(env);
        process.setStandardErrorFile(data + "/stderr.txt");
        QByteArray out;
        std::optional<Sample> sample;
        QElapsedTimer clock;
        QEventLoop loop;
        const QByteArray marker = "\" shown after ";
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
            out += process.readAllStandardOutput();
            const auto at = out.indexOf(marker);
            if (sample || at < 0 || out.indexOf('\n', at) < 0) return;
            sample = Sample{double(clock.nsecsElapsed()) / 1e6,
                            out.mid(at + marker.size()).split(' ').value(0).toDouble()};
            loop.quit();
        });
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        QStringList displayArgs{
            QStringLiteral("--config"),          work.filePath("config.json"),
            QStringLiteral("--data-dir"),        data,
            QStringLiteral("--exit-when-shown"), QString::fromStdString(lastName)};
        if (trace) displayArgs << QStringLiteral("--log-level") << QStringLiteral("debug");
        const QDateTime started = QDateTime::currentDateTime();
        clock.start();
        process.start(display, displayArgs);
        loop.exec();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(2000);
        if (!sample) {
            std::fprintf(stderr,
                         "orderstartbench: run %d: the last line was not shown within "
                         "30 s; the display's messages are in %s/stderr.txt\n",
                         run, qPrintable(data));
            work.setAutoRemove(false);
            return 1;
        }
        std::printf("run %2d: last line shown %7.1f ms (in process %5.0f ms)\n", run,
                    sample->shownMs, sample->inProcessMs);
        std::fflush(stdout);
        samples.push_back(*sample);
        if (trace && run == 1) printTrace(data + "/stderr.txt", started);
        QDir(data).removeRecursively();
    }

    std::vector<double> shown, inProcess;
    for (const auto& s : samples) {
        shown.push_back(s.shownMs);
        inProcess.push_back(s.inProcessMs);
    }
    std::printf(
        "\nmedian of %d runs: process start to the last line shown %.1f ms (p99 %.1f), "
        "in process %.0f ms\n",
        runs, median(shown), percentile(shown, 0.99), median(inProcess));
    return 0;
}
