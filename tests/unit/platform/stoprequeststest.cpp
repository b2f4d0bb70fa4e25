// Stop requests on POSIX: a signal becomes a call on the event loop, and the last resort is
// armed even when the parent left SIGALRM ignored.

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <string>

#include "platform/posix/StopRequests.h"

class StopRequestsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalArmsTheLastResortWithItsDefaultAction() {
        // As a service manager or a shell may leave it, inherited across exec.
        ::signal(SIGALRM, SIG_IGN);
        std::string requested;
        QVERIFY(vitrel::platform::posix::installStopRequests(
            QCoreApplication::instance(), [&requested](const char* name) { requested = name; },
            std::chrono::seconds(5)));
        struct sigaction now {};
        QCOMPARE(::sigaction(SIGALRM, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL);

        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(requested, std::string("SIGTERM"));
        // The alarm runs with the whole limit; it is cancelled here, before it ends the test.
        const unsigned left = ::alarm(0);
        QVERIFY2(left >= 4 && left <= 5, qPrintable(QString::number(left)));
    }
};

QTEST_GUILESS_MAIN(StopRequestsTest)
#include "stoprequeststest.moc"
