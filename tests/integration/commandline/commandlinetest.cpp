// What vitrel-display answers on the command line without starting the display: its version,
// its options, and the monitors it could open on.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the built display as a child process and checks its exit status and standard output. Each
// test passes its arguments to runDisplay together with an environment made by headless(), and the
// monitor test adds a platform of its own to that. A status of -1 stands for a run that gave no
// usable exit code, so comparing with 0 also catches crashes and hangs.
struct Answer {
    int status = -1;
    QString out;
};

Answer runDisplay(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess display;
    display.setProcessEnvironment(environment);
    display.start(QStringLiteral(VITREL_DISPLAY), arguments);
    // After 20 seconds, or if the program cannot be started, the default Answer goes back: status
    // -1 and no text. A display that wrongly opens and keeps running ends up here.
    if (!display.waitForFinished(20000)) return {};
    return {display.exitStatus() == QProcess::NormalExit ? display.exitCode() : -1,
            QString::fromUtf8(display.readAllStandardOutput())};
}

/// No display server and no platform chosen: what a terminal on a headless kiosk has.
QProcessEnvironment headless() {
    // The rest of the environment is kept, as the program may need its paths. Without the removals
    // a developer's desktop session would hide a failure that shows only on a headless machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionNamesTheReleaseAndTheCommit() {
        const Answer answer = runDisplay({QStringLiteral("--version")}, headless());
        QCOMPARE(answer.status, 0);
        // For "vitrel-display 1.2.0 (git 0a1b2c3-dirty)" the first capture is "1.2.0" and the
        // second is " (git 0a1b2c3-dirty)". The commit part is optional in the pattern, so that
        // its absence is reported by its own check below.
        const QRegularExpression form(
            QStringLiteral(R"(^vitrel-display (\S+)( \(git [0-9a-f]{7,}(-dirty)?\))?\n$)"));
        const auto match = form.match(answer.out);
        QVERIFY2(match.hasMatch(), qPrintable(answer.out));
        QCOMPARE(match.captured(1), QStringLiteral(VITREL_PROJECT_VERSION));
        // This test runs from a git checkout.
        QVERIFY2(!match.captured(2).isEmpty(), qPrintable(answer.out));
    }

    void helpGivesEveryOptionOneLine() {
        const Answer answer = runDisplay({QStringLiteral("--help")}, headless());
        QCOMPARE(answer.status, 0);
        const QStringList lines = answer.out.split(QLatin1Char('\n'));
        for (const char* option : {"--config <FILE>", "--data-dir <DIR>", "--assets <DIR>",
                                   "--screen <NAME|INDEX>", "--list-screens", "--log-stderr",
                                   "--exit-after-first-frame", "--help", "--version"}) {
            // Two spaces, perhaps a short form such as "-x, ", the option, then spaces and a
            // description. The escaping matters for "<NAME|INDEX>", whose bar would otherwise
            // split the pattern into two alternatives.
            const QRegularExpression line(
                QStringLiteral(R"(^  (-\S+, )?%1 +\S.*$)")
                    .arg(QRegularExpression::escape(QString::fromLatin1(option))));
            QVERIFY2(lines.indexOf(line) >= 0,
                     qPrintable(QString::fromLatin1(option) + "\n" + answer.out));
        }
        // No description runs on into a second line.
        const QRegularExpression continuation(QStringLiteral(R"(^ {4,}\S)"));
        QVERIFY2(lines.indexOf(continuation) < 0, qPrintable(answer.out));
    }

    void listScreensPrintsEveryMonitor() {
        QTemporaryDir folder;
        QFile screens(folder.filePath(QStringLiteral("screens.json")));
        QVERIFY(screens.open(QIODevice::WriteOnly));
        // Qt 6.4's offscreen platform lists its monitors by name, the first being the primary.
        screens.write(R"({"screens": [
            {"name": "DP-1", "x": 0, "y": 0, "width": 1920, "height": 1080},
            {"name": "HDMI-1", "x": 1920, "y": 0, "width": 768, "height": 768}]})");
        // The child process reads this file, so it has to be written out before the start.
        screens.close();
        QProcessEnvironment environment = headless();
        // Put back on top of the headless environment, so the monitors come from the file and not
        // from the machine running the test.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + screens.fileName());
        const Answer answer = runDisplay({QStringLiteral("--list-screens")}, environment);
        QCOMPARE(answer.status, 0);
        // The whole output is compared, so spacing and order count too. The second monitor begins
        // at x 1920, where the first one's width ends, and carries no "primary".
        QCOMPARE(answer.out, QStringLiteral("0  DP-1  1920x1080 at 0,0  primary\n"
                                            "1  HDMI-1  768x768 at 1920,0\n"));
    }
};

// Only a core application is created, so the test itself runs without a display server.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandlinetest.moc"
