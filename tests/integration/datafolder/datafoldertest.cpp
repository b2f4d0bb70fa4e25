// The display's data folder from outside: one display per folder (a second start says who runs
// and touches nothing; a lock left by a killed display is taken over), the folder and its files
// are their user's alone (an older folder is tightened at start-up, with one log line), and
// export files left behind are removed after a day.

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

/// Every entry of the folder with its size, time and mode: what "touches no file" compares.
QStringList snapshot(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch())
                       .arg(modeOf(info.filePath()), 0, 8);
    }
    entries.sort();
    return entries;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class DataFolderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;

    /// A display on the test's data folder, its standard error collected.
    struct Display {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QByteArray err;
    };

    std::unique_ptr<Display> start() {
        auto display = std::make_unique<Display>();
        auto* raw = display.get();
        QObject::connect(raw->process.get(), &QProcess::readyReadStandardError, raw->process.get(),
                         [raw] { raw->err += raw->process->readAllStandardError(); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        raw->process->setProcessEnvironment(environment);
        raw->process->start(QStringLiteral(VITREL_DISPLAY),
                            {QStringLiteral("--config"), m_dir->filePath("config.json"),
                             QStringLiteral("--data-dir"), m_data, QStringLiteral("--log-stderr")});
        return display;
    }

    static bool startedUp(Display& display) {
        return QTest::qWaitFor([&] { return display.err.contains("start-up complete"); }, 60000);
    }

    static void stop(Display& display) {
        display.process->terminate();
        if (!display.process->waitForFinished(10000)) display.process->kill();
        display.process->waitForFinished(5000);
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_data = m_dir->filePath("data");
        // Nothing answers on port 1: the display starts unpaired and reports nowhere.
        const QByteArray config =
            "{\"authBaseUrl\":\"http://127.0.0.1:1\",\"payloadsBaseUrl\":\"http://127.0.0.1:1\","
            "\"terminalsBaseUrl\":\"http://127.0.0.1:1\",\"sentryDsn\":\"\"}";
        QVERIFY(write(m_dir->filePath("config.json"), config));
    }
    void cleanup() { m_dir.reset(); }

    void secondDisplayOnTheSameFolderRefusesAndTouchesNothing() {
        auto first = start();
        QVERIFY2(startedUp(*first), first->err.constData());
        QTest::qWait(6000);  // the preferences held back at start-up are written by then
        const QStringList before = snapshot(m_data);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(VITREL_DISPLAY),
                     {QStringLiteral("--config"), m_dir->filePath("config.json"),
                      QStringLiteral("--data-dir"), m_data, QStringLiteral("--log-stderr")});
        QVERIFY(second.waitForFinished(30000));
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(said.contains(QStringLiteral("already running")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("(pid %1)").arg(first->process->processId())),
                 qPrintable(said));
        QCOMPARE(snapshot(m_data), before);
        QVERIFY(first->process->state() == QProcess::Running);

        // A display that was killed leaves its lock behind; the next one takes it over.
        first->process->kill();
        QVERIFY(first->process->waitForFinished(10000));
        QVERIFY(QFile::exists(m_data + "/vitrel-display.lock"));
        auto third = start();
        QVERIFY2(startedUp(*third), third->err.constData());
        stop(*third);
    }

    void folderIsTightenedAndOldExportsGo() {
        QVERIFY(QDir().mkpath(m_data + "/fonts"));
        QVERIFY(write(m_data + "/preferences.json", "{}"));
        QVERIFY(write(m_data + "/fonts/brand.ttf", "font"));
        QVERIFY(write(m_data + "/logs-1700000000000.txt", "old export"));
        QVERIFY(write(m_data + "/debug.txt", "fresh export"));
        QVERIFY(write(m_data + "/notes.txt", "not an export"));
        for (const char* name : {"", "/fonts"})
            QVERIFY(::chmod(QFile::encodeName(m_data + name).constData(), 0755) == 0);
        for (const char* name : {"/preferences.json", "/fonts/brand.ttf", "/logs-1700000000000.txt",
                                 "/debug.txt", "/notes.txt"})
            QVERIFY(::chmod(QFile::encodeName(m_data + name).constData(), 0644) == 0);
        const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
        for (const char* name : {"/logs-1700000000000.txt", "/notes.txt"}) {
            QFile file(m_data + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
        }

        auto display = start();
        QVERIFY2(startedUp(*display), display->err.constData());
        QCOMPARE(display->err.count("data folder made private to its user"), 1);
        QVERIFY(!QFile::exists(m_data + "/logs-1700000000000.txt"));
        QVERIFY(QFile::exists(m_data + "/debug.txt"));
        QVERIFY(QFile::exists(m_data + "/notes.txt"));
        // The display's own files too (the lock, the preferences it wrote).
        QDirIterator it(m_data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QCOMPARE(modeOf(m_data), mode_t(0700));
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            const mode_t mode = modeOf(path);
            QVERIFY2((mode & 077) == 0, qPrintable(path + " " + QString::number(mode, 8)));
            ++files;
        }
        QVERIFY(files >= 6);
        stop(*display);

        // Private already: no line at the next start.
        auto again = start();
        QVERIFY2(startedUp(*again), again->err.constData());
        QCOMPARE(again->err.count("data folder made private to its user"), 0);
        stop(*again);
    }
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "datafoldertest.moc"
