// Debug switches over a real preferences store in a temporary folder.

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>
#include "support/debug/ServiceMirvelDebug.h"
#include "support/debug/SlowRequests.h"
#include "support/logging/LimitedFileOutput.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "support/storage/ToolsStorage.h"

using vitrel::support::debug::ServiceMirvelDebug;
using vitrel::support::debug::SlowRequests;
using vitrel::support::registry::ServiceRegistry;
using vitrel::support::storage::ToolsStorage;
using namespace vitrel::support::logging;

namespace QTest {
// Lets QCOMPARE print std::string values when a comparison fails. It has to stand before the first
// QCOMPARE on strings, because a specialization declared after its first use is ill-formed.
template <>
inline char* toString(const std::string& text) {
    // QTest releases the returned text with delete[], so it must be a heap copy from qstrdup and
    // not a pointer into the string.
    return qstrdup(text.c_str());
}
}  // namespace QTest

// Each test gets an empty temporary folder, a store opened on it, a SlowRequests object and the
// service built from both. Tests act through the service's setters and check three places: its
// getters, the JSON file on disk, and the filter and delay that arrive in SlowRequests. A restart
// is played by building a second service over a second store on the same folder.
class ServiceMirvelDebugTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with m_debug, so a value put here directly is visible to the service.
    std::shared_ptr<ToolsStorage> m_storage;
    // The same object the service holds, which lets tests read the filter and delay it computed.
    std::shared_ptr<SlowRequests> m_slow;
    std::unique_ptr<ServiceMirvelDebug> m_debug;

    // Needs m_dir to be set. Every call gives a separate instance on the same folder, so a later
    // one can know earlier values only from the file.
    std::shared_ptr<ToolsStorage> openStorage() {
        auto storage = std::make_shared<ToolsStorage>(m_dir->path().toStdString());
        storage->init();
        return storage;
    }

    // Key order of the file is the store's business; compare as an unordered map.
    nlohmann::json storedFile() {
        // Reads the file itself and not the store, which proves that a setter has reached the
        // disk. The parse throws if the file is missing or incomplete.
        std::ifstream in(m_storage->filePath());
        return nlohmann::json::parse(in);
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The folder comes first because the data
    // folder and the store take their path from it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setDataFolder(m_dir->path().toStdString());
        // Starts without file output; the "from off" row of the log switch test depends on this.
        registerLogger(false);
        m_storage = openStorage();
        m_slow = std::make_shared<SlowRequests>();
        m_debug = std::make_unique<ServiceMirvelDebug>(m_storage, m_slow);
    }

    // The service goes before its store, and the store before the folder, since destroying
    // QTemporaryDir deletes the directory and its files.
    void cleanup() {
        m_debug.reset();
        m_storage.reset();
        m_dir.reset();
        ServiceRegistry::instance().reset();
    }

    void defaultsOfAnEmptyStore() {
        // Without this the first check would pass because of the lock and say nothing about the
        // stored default.
        m_debug->clearDebugLock();
        QCOMPARE(m_debug->isDebugEnabled(), false);
        QCOMPARE(m_debug->isUseDefaultConfig(), false);
        QCOMPARE(m_debug->isSavedLogsInFile(), false);
        QCOMPARE(m_debug->isSlowRequests(), false);
        QCOMPARE(m_debug->getSlowRequestsMs(), std::string());
        QCOMPARE(m_debug->getSlowRequestsUrl(), std::string());
        QCOMPARE(m_slow->filter(), std::string());
        QCOMPARE(m_slow->delayMs(), std::int64_t(0));
    }

    void settersStoreUnderTheirKeys() {
        m_debug->setDebugEnabled();
        m_debug->setUseDefaultConfig(true);
        // Negates the stored value, so on an empty store it writes true.
        m_debug->switchSavedLogsInFile();
        m_debug->setSlowRequests(true);
        m_debug->setSlowRequestsMs("1500");
        m_debug->setSlowRequestsUrl("terminals");

        // The whole document is compared, so an extra key fails as well as a missing one. The
        // delay is kept as the text "1500", not as a number. Changing a key here would orphan
        // values already saved under the old one.
        const nlohmann::json expected = {{"ServiceDebug.keyCachedLogsInFile", true},
                                         {"ServiceDebug.keySlowRequests", true},
                                         {"ServiceDebug.keySlowRequestsMs", "1500"},
                                         {"ServiceDebug.keySlowRequestsUrl", "terminals"},
                                         {"ServiceMirvelDebug.keyDebugEnabled", true},
                                         {"ServiceMirvelDebug.keyUseDefaultConfig", true}};
        QCOMPARE(storedFile().dump(), expected.dump());

        // A restart reads them back; only the lock and the slow-down values start afresh.
        ServiceMirvelDebug again(openStorage(), std::make_shared<SlowRequests>());
        // The lock belongs to the instance and starts closed: the stored value is true, yet the
        // getter answers false until clearDebugLock().
        QCOMPARE(again.isDebugEnabled(), false);
        again.clearDebugLock();
        QCOMPARE(again.isDebugEnabled(), true);
        QCOMPARE(again.isUseDefaultConfig(), true);
        QCOMPARE(again.isSavedLogsInFile(), true);
        QCOMPARE(again.isSlowRequests(), true);
        QCOMPARE(again.getSlowRequestsMs(), std::string("1500"));
        QCOMPARE(again.getSlowRequestsUrl(), std::string("terminals"));

        // Writes false over a stored true, so a setter that could only switch on would fail here.
        m_debug->setUseDefaultConfig(false);
        QCOMPARE(m_debug->isUseDefaultConfig(), false);
    }

    void debugLockHidesTheStoredSwitch() {
        m_debug->setDebugEnabled();
        QCOMPARE(m_debug->isDebugEnabled(), false);
        m_debug->clearDebugLock();
        QCOMPARE(m_debug->isDebugEnabled(), true);
    }

    void switchSavedLogsInFileNegatesAndUpdatesTheLogger_data() {
        QTest::addColumn<bool>("initial");
        QTest::newRow("from off") << false;
        QTest::newRow("from on") << true;
    }
    void switchSavedLogsInFileNegatesAndUpdatesTheLogger() {
        QFETCH(bool, initial);
        // Starting from on takes two steps: the stored flag, which the switch negates, and the
        // registered file output, which the test looks up in the registry.
        if (initial) {
            m_storage->putBool(ServiceMirvelDebug::keyCachedLogsInFile, true);
            registerLogger(true);
        }
        auto& registry = ServiceRegistry::instance();

        // For "from on" the flag goes true, false, true, and LimitedFileOutput is unregistered and
        // registered again in step with it.
        m_debug->switchSavedLogsInFile();
        QCOMPARE(m_debug->isSavedLogsInFile(), !initial);
        QCOMPARE(registry.isRegistered<LimitedFileOutput>(), !initial);
        m_debug->switchSavedLogsInFile();
        QCOMPARE(m_debug->isSavedLogsInFile(), initial);
        QCOMPARE(registry.isRegistered<LimitedFileOutput>(), initial);
    }

    // The first three columns are input, the last two the expected result. Filter and delay are
    // either both in force or both cleared to "" and 0.
    void slowRequestValues_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ms");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("all set") << true << "terminals"
                                 << "1500"
                                 << "terminals" << qint64(1500);
        QTest::newRow("blanks around the delay") << true << "api"
                                                 << " 250 "
                                                 << "api" << qint64(250);
        QTest::newRow("plus sign") << true << "api"
                                   << "+300"
                                   << "api" << qint64(300);
        QTest::newRow("switch off") << false << "api"
                                    << "1500"
                                    << "" << qint64(0);
        QTest::newRow("empty filter") << true << ""
                                      << "1500"
                                      << "" << qint64(0);
        QTest::newRow("empty delay") << true << "api"
                                     << ""
                                     << "" << qint64(0);
        QTest::newRow("delay not a number") << true << "api"
                                            << "abc"
                                            << "" << qint64(0);
        QTest::newRow("delay with a unit") << true << "api"
                                           << "12ms"
                                           << "" << qint64(0);
        QTest::newRow("delay not whole") << true << "api"
                                         << "1.5"
                                         << "" << qint64(0);
        QTest::newRow("delay 0") << true << "api"
                                 << "0"
                                 << "" << qint64(0);
        QTest::newRow("delay negative") << true << "api"
                                        << "-5"
                                        << "" << qint64(0);
        // Twenty digits exceed the 64-bit maximum of 9223372036854775807. The value counts as
        // invalid and is not clamped to the limit.
        QTest::newRow("delay out of range") << true << "api"
                                            << "99999999999999999999"
                                            << "" << qint64(0);
    }
    void slowRequestValues() {
        QFETCH(bool, on);
        QFETCH(QString, url);
        QFETCH(QString, ms);
        QFETCH(QString, filter);
        QFETCH(qint64, delay);
        // Start from an active slow-down so that every row also proves the values are reset.
        m_slow->set("previous", 999);

        // The switch is set last, so the final recalculation sees all three values of the row.
        m_debug->setSlowRequestsUrl(url.toStdString());
        m_debug->setSlowRequestsMs(ms.toStdString());
        m_debug->setSlowRequests(on);
        QCOMPARE(QString::fromStdString(m_slow->filter()), filter);
        QCOMPARE(m_slow->delayMs(), delay);
    }

    void everySlowRequestSetterRecomputes() {
        m_debug->setSlowRequests(true);
        m_debug->setSlowRequestsUrl("auth");
        // A filter without a delay slows nothing down; only the next call completes the pair.
        QCOMPARE(m_slow->delayMs(), std::int64_t(0));
        m_debug->setSlowRequestsMs("700");
        QCOMPARE(m_slow->filter(), std::string("auth"));
        QCOMPARE(m_slow->delayMs(), std::int64_t(700));
        m_debug->setSlowRequestsUrl("payloads");
        QCOMPARE(m_slow->filter(), std::string("payloads"));
        // An invalid delay clears the filter too, although "payloads" stays stored.
        m_debug->setSlowRequestsMs("x");
        QCOMPARE(m_slow->filter(), std::string());
        QCOMPARE(m_slow->delayMs(), std::int64_t(0));
        // This would bring back "payloads" with 50 ms, so the next call has something to clear.
        m_debug->setSlowRequestsMs("50");
        m_debug->setSlowRequests(false);
        QCOMPARE(m_slow->filter(), std::string());
        QCOMPARE(m_slow->delayMs(), std::int64_t(0));
    }

    void storedSlowDownIsNotAppliedUntilASettingChanges() {
        m_debug->setSlowRequestsUrl("api");
        m_debug->setSlowRequestsMs("100");
        m_debug->setSlowRequests(true);

        // A fresh object, so the values already applied to m_slow cannot show up in the checks
        // below.
        auto slow = std::make_shared<SlowRequests>();
        ServiceMirvelDebug restarted(openStorage(), slow);
        QCOMPARE(slow->delayMs(), std::int64_t(0));
        // Constructing the service leaves the stored slow-down idle; this call, or any of the
        // slow-request setters, puts it into force.
        restarted.updateSlowRequests();
        QCOMPARE(slow->filter(), std::string("api"));
        QCOMPARE(slow->delayMs(), std::int64_t(100));
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ServiceMirvelDebugTest)
#include "servicemirveldebugtest.moc"
