// The link services' state without the network: stored values, protection at rest, log lines,
// the terminal id, the settings PIN, configuration updates and the subscription check's timing.

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include "app/models/backend/AuthData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/RootPayload.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServiceDevice.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/secrets/SecretProtector.h"
#include "testsupport/LinkTestSupport.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"

#include <QCoro/QCoroTimer>
#include <fstream>

using namespace vitrel::app::models;
using namespace vitrel::app::services;
using linktest::LinkEnvironment;
using vitrel::support::format::Json;
using vitrel::support::secrets::SecretProtector;
using vitrel::testsupport::run;

namespace {

Json fixture(const std::string& name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"));
}

// Replaces just the two tokens and takes the other fields from the fixture. The default tokens are
// distinctive texts, so a test can search the store and the log for them.
AuthData authData(const std::string& access = "test-access-token-1",
                  const std::string& refresh = "test-refresh-token-1") {
    Json j = fixture("auth_data");
    j["access_token"] = access;
    j["refresh_token"] = refresh;
    return AuthData::fromJson(j);
}

// Tests below rely on values in this fixture: the broker password broker-secret-1, the settings
// PIN 4321 and a session timeout of 10 minutes.
ConnectResponse connectReply() {
    return ConnectResponse::fromJson(fixture("connect_response"));
}

}  // namespace

// Tests build their own environment, so no stored value or log line carries over from one to the
// next. A restart is imitated by creating a second service over the same stored data and calling
// init(), which must then find everything in the store, as the new object has nothing in memory.
class LinkStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void containsTokenWhenEitherTokenIsPresent_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("expected");
        // With `held` false, setAuthData is not called at all; this differs from the next row,
        // where a record exists but both its tokens are empty.
        QTest::newRow("nothing held") << false << ""
                                      << "" << false;
        QTest::newRow("both empty") << true << ""
                                    << "" << false;
        QTest::newRow("access only") << true << "a"
                                     << "" << true;
        QTest::newRow("refresh only") << true << ""
                                      << "r" << true;
    }
    void containsTokenWhenEitherTokenIsPresent() {
        QFETCH(bool, held);
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, expected);
        LinkEnvironment env;
        auto auth = env.get<ServiceAuth>();
        if (held) auth->setAuthData(authData(access.toStdString(), refresh.toStdString()));
        QCOMPARE(auth->isContainsToken(), expected);
        // The same question is asked through the SessionSink interface, which must agree with the
        // service itself.
        QCOMPARE(env.get<vitrel::app::api::SessionSink>()->isContainsToken(), expected);
    }

    // Secrets are stored protected and read back after a restart; the log line leaves the
    // tokens out.
    void authDataIsStoredProtectedAndLoggedWithoutTokens() {
        LinkEnvironment env;
        env.get<ServiceAuth>()->setAuthData(authData());
        const auto stored = *env.storage->getStringNullable(ServiceAuth::kKeyAuthData);
        QVERIFY(SecretProtector::isProtected(stored));
        // The marker of a protected value is not enough by itself; the token must not be found
        // anywhere in the stored text either.
        QVERIFY(stored.find("test-access-token-1") == std::string::npos);

        const auto line = env.logs->lines("Вызван ");
        // One change of the value must write exactly one such line.
        QCOMPARE(line.size(), std::size_t(1));
        // The line still shows the fields that are not secret, so leaving the tokens out must not
        // empty the whole record.
        QVERIFY(line[0].find("\"token_type\":\"Bearer\"") != std::string::npos);
        QVERIFY(env.logs->all().find("test-access-token-1") == std::string::npos);
        QVERIFY(env.logs->all().find("test-refresh-token-1") == std::string::npos);

        // Replaces the store and the protector, so the value below has to come from the folder and
        // be opened by a protector that did not write it.
        env.openStore();
        const auto again = env.newAuth();
        again->init();
        QCOMPARE(again->accessToken(), std::optional<std::string>("test-access-token-1"));
        // Comparing the whole record covers the refresh token and the remaining fields as well.
        QCOMPARE(again->authData()->toJson().dump(), authData().toJson().dump());
    }

    // A value stored before protection existed (or by hand) is still read, and rewritten
    // protected by init, not only at the next change.
    void plainStoredSecretsAreReadAndRewrittenProtected() {
        LinkEnvironment env;
        // Written straight into the store, past the services, which would have protected it.
        env.storage->putString(ServiceAuth::kKeyAuthData, authData().toJson().dump());
        env.storage->putString(ServiceTerminals::kKeyStorage, connectReply().toJson().dump());
        auto auth = env.get<ServiceAuth>();
        auto terminals = env.get<ServiceTerminals>();
        auth->init();
        terminals->init();
        QCOMPARE(auth->accessToken(), std::optional<std::string>("test-access-token-1"));
        QCOMPARE(terminals->data()->rabbitMqConfig().password(), std::string("broker-secret-1"));
        // No setter was called in between, so the protected form can only come from init().
        QVERIFY(SecretProtector::isProtected(env.storage->getString(ServiceAuth::kKeyAuthData)));
        QVERIFY(
            SecretProtector::isProtected(env.storage->getString(ServiceTerminals::kKeyStorage)));
    }

    // Start-up never fails on a damaged store: the value is logged (without itself), removed and
    // treated as absent.
    void unreadableStoredValuesAreRemoved_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        // The text breaks off inside a string, so it already fails in the JSON parser.
        QTest::newRow("auth: not JSON")
            << ServiceAuth::kKeyAuthData << "{\"access_token\":\"leak-1";
        // Valid JSON this time, but expires_in is a text, so it is the record's reader that
        // refuses it.
        QTest::newRow("auth: wrong shape")
            << ServiceAuth::kKeyAuthData << R"({"access_token":"leak-1","expires_in":"x"})";
        // Has the prefix of a protected value but was not made by this environment's protector, so
        // it fails before any JSON is read.
        QTest::newRow("auth: key lost") << ServiceAuth::kKeyAuthData << "enc:v1:bGVhay0x";
        QTest::newRow("reply: port as number")
            << ServiceTerminals::kKeyStorage
            << R"({"id":"leak-1","number":1,"rabbit_mq_config":{"port":5672}})";
        // The payload is stored unprotected, so this row covers a wrong shape without a protector
        // involved.
        QTest::newRow("payload: list") << ServicePayloads::kKeyPayload << "[\"leak-1\"]";
    }
    void unreadableStoredValuesAreRemoved() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        LinkEnvironment env;
        // Must be in place before the init() calls below, which is when the services read the
        // store.
        env.storage->putString(key.toStdString(), stored.toStdString());
        auto auth = env.get<ServiceAuth>();
        auto payloads = env.get<ServicePayloads>();
        auto terminals = env.get<ServiceTerminals>();
        // All three services are started although one key is damaged: none may throw, and all must
        // end up without a value.
        auth->init();
        payloads->init();
        terminals->init();
        QVERIFY(!auth->authData());
        QVERIFY(!payloads->data());
        QVERIFY(!terminals->data());
        // The value must be gone from the store too, or the next start would meet the same damage
        // again.
        QVERIFY(!env.storage->getStringNullable(key.toStdString()));
        // The store itself logs values of keys that are not credentials; the decoding failure
        // line never carries the value.
        const auto failures = env.logs->lines("is not readable");
        const auto removals = env.logs->lines("removed unreadable value of [" + key.toStdString());
        // The failure is noted either by the service that decodes the value or by the store that
        // removes it, and together they must write exactly one line, neither none nor two.
        QCOMPARE(failures.size() + removals.size(), std::size_t(1));
        for (const auto& line : failures) QVERIFY(line.find("leak-1") == std::string::npos);
        if (key != ServicePayloads::kKeyPayload)
            QVERIFY(env.logs->all().find("leak-1") == std::string::npos);
    }

    // The pipeline's sign-out drops the token only: a refused session never unpairs.
    void signOutDropsOnlyTheToken() {
        LinkEnvironment env;
        // The payload is set first so that the test can show that signing out leaves it in place.
        env.get<ServicePayloads>()->setData(RootPayload::fromJson(fixture("root_payload")));
        env.get<ServiceAuth>()->setAuthData(authData());
        env.get<vitrel::app::api::SessionSink>()->signOut();
        QVERIFY(!env.get<ServiceAuth>()->authData());
        // The stored copy has to go as well, otherwise a restart would bring the refused token
        // back.
        QVERIFY(!env.storage->getStringNullable(ServiceAuth::kKeyAuthData));
        QVERIFY(env.get<ServicePayloads>()->data());
        QVERIFY(env.storage->getStringNullable(ServicePayloads::kKeyPayload));
    }

    // The debug screen's reset.
    void clearAppRemovesExactlyTokenAndPayload() {
        LinkEnvironment env;
        auto terminals = env.get<ServiceTerminals>();
        // The own terminal id has to exist before the reset, as its survival is checked below.
        terminals->init();
        terminals->setData(connectReply());
        env.get<ServicePayloads>()->setData(RootPayload::fromJson(fixture("root_payload")));
        env.get<ServiceAuth>()->setAuthData(authData());
        env.storage->putString("ServiceDevice.keyDeviceName", "Касса");

        // Called on the auth service, but it has to clear the payload service too, both in memory
        // and in the store.
        env.get<ServiceAuth>()->clearApp();

        QVERIFY(!env.get<ServiceAuth>()->authData());
        QVERIFY(!env.get<ServicePayloads>()->data());
        QVERIFY(!env.storage->getStringNullable(ServiceAuth::kKeyAuthData));
        QVERIFY(!env.storage->getStringNullable(ServicePayloads::kKeyPayload));
        QVERIFY(env.storage->getStringNullable(ServiceTerminals::kKeyStorage));
        QVERIFY(env.storage->getStringNullable(ServiceTerminals::kKeyTerminalId));
        QVERIFY(env.storage->getStringNullable("ServiceDevice.keyDeviceName"));
        // The connect reply must survive in memory as well as in the store.
        QVERIFY(terminals->data());
    }

    void payloadIsStoredAsPlainJsonAndLogged() {
        LinkEnvironment env;
        const auto payload = RootPayload::fromJson(fixture("root_payload"));
        env.get<ServicePayloads>()->setData(payload);
        // The stored text is exactly the written record, in contrast to the auth data and the
        // connect reply, which are stored protected.
        QCOMPARE(env.storage->getString(ServicePayloads::kKeyPayload), payload.toJson().dump());
        QCOMPARE(env.logs->lines("Вызван ").size(), std::size_t(1));

        // A second service over the same store starts out empty, so the name below proves that
        // init() read the payload back.
        ServicePayloads again(env.storage);
        again.init();
        QCOMPARE(again.data()->restaurantName(), std::string("Пекарня на углу"));
        again.clear();
        QVERIFY(!env.storage->getStringNullable(ServicePayloads::kKeyPayload));
        // Clearing is logged like any other change, with null in place of the value.
        QCOMPARE(env.logs->lines("Вызван null").size(), std::size_t(1));
    }

    // The own terminal id is made once and survives restarts and unlinking.
    void terminalIdIsCreatedOnceAndKept() {
        LinkEnvironment env;
        auto terminals = env.get<ServiceTerminals>();
        terminals->init();
        const std::string id = terminals->terminalId();
        // Version 4, a random id, which depends neither on the machine nor on the time.
        QCOMPARE(QUuid::fromString(QString::fromStdString(id)).version(), QUuid::Random);
        // 32 hexadecimal digits and 4 hyphens; with the braces that QUuid writes by default it
        // would be 38 characters.
        QCOMPARE(id.size(), std::size_t(36));
        QCOMPARE(env.storage->getString(ServiceTerminals::kKeyTerminalId), id);

        terminals->setData(connectReply());
        // Drops the connect reply but must leave the id, which the new service below reads from
        // the store.
        terminals->clear();
        ServiceTerminals again(env.terminalsCollaborators());
        again.init();
        QCOMPARE(again.terminalId(), id);
        QVERIFY(!again.data());
    }

    void connectReplyIsStoredProtectedAndLoggedWithoutSecrets() {
        LinkEnvironment env;
        auto terminals = env.get<ServiceTerminals>();
        terminals->setData(connectReply());
        QVERIFY(
            SecretProtector::isProtected(env.storage->getString(ServiceTerminals::kKeyStorage)));
        const auto line = env.logs->lines("Вызван ");
        QCOMPARE(line.size(), std::size_t(1));
        // The broker's user name and the session timeout stay readable in the log, while the
        // password and the PIN, checked next, must not appear.
        QVERIFY(line[0].find("\"user\":\"display-user\"") != std::string::npos);
        QVERIFY(line[0].find("\"session_timeout_minutes\":10") != std::string::npos);
        QVERIFY(line[0].find("broker-secret-1") == std::string::npos);
        // Searches the whole line for the digits, so this holds as long as no other logged value
        // of the fixture contains 4321.
        QVERIFY(line[0].find("4321") == std::string::npos);

        // Setting no value has to remove the stored key, not store an empty record.
        terminals->setData(std::nullopt);
        QVERIFY(!env.storage->getStringNullable(ServiceTerminals::kKeyStorage));
    }

    void settingsPinFallsBackToTheBuildDefault_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        // An empty column means that no reply is set at all; the following rows set a reply whose
        // configuration lacks the data or the PIN.
        QTest::newRow("no reply") << "" << LinkEnvironment::kDefaultPin;
        QTest::newRow("no data") << "{}" << LinkEnvironment::kDefaultPin;
        QTest::newRow("no pin") << R"({"data":{"session_timeout_minutes":5}})"
                                << LinkEnvironment::kDefaultPin;
        // The leading zeros must survive, as the PIN is compared as text.
        QTest::newRow("pin") << R"({"data":{"settings_pin":"0042"}})"
                             << "0042";
    }
    void settingsPinFallsBackToTheBuildDefault() {
        QFETCH(QString, config);
        QFETCH(QString, expected);
        LinkEnvironment env;
        auto terminals = env.get<ServiceTerminals>();
        if (!config.isEmpty()) {
            Json reply = fixture("connect_response");
            // Replaces the whole configuration of the fixture, so its own PIN 4321 cannot show
            // through in the rows without one.
            reply["config"] = Json::parse(config.toStdString());
            terminals->setData(ConnectResponse::fromJson(reply));
        }
        QCOMPARE(terminals->getSettingsPin(), expected.toStdString());
    }

    // A configuration update changes the PIN at once and is stored with the reply, so a restart
    // (also one without the backend) keeps it.
    void configUpdateSurvivesARestart() {
        LinkEnvironment env;
        auto terminals = env.get<ServiceTerminals>();
        // There is no connect reply yet that could hold the configuration, and the update must not
        // make one up.
        terminals->updateConfig(TerminalConfigData(std::nullopt, "1111"));
        QVERIFY(!terminals->data());

        terminals->setData(connectReply());
        terminals->updateConfig(TerminalConfigData(30, "5555"));
        QCOMPARE(terminals->getSettingsPin(), std::string("5555"));
        QCOMPARE(*terminals->data()->config().data()->sessionTimeoutMinutes(), std::int64_t(30));
        // The update replaces the configuration inside the reply; the broker settings beside it
        // must be carried over.
        QCOMPARE(terminals->data()->rabbitMqConfig().password(), std::string("broker-secret-1"));
        // The logged update shows the timeout but masks the PIN as ***.
        QCOMPARE(env.logs->lines("data [{\"session_timeout_minutes\":30,\"settings_pin\":\"***\"}]")
                     .size(),
                 std::size_t(1));
        QVERIFY(env.logs->all().find("5555") == std::string::npos);

        // The new service sees just what was stored, so the update must have been written together
        // with the rest of the reply.
        ServiceTerminals again(env.terminalsCollaborators());
        again.init();
        QCOMPARE(again.getSettingsPin(), std::string("5555"));
        QCOMPARE(*again.data()->config().data()->sessionTimeoutMinutes(), std::int64_t(30));
        QCOMPARE(again.data()->rabbitMqConfig().password(), std::string("broker-secret-1"));
    }

    // A PIN that staff could not type (letters, too short, too long) is refused when it arrives,
    // by a connect reply or a configuration update: an error line without the PIN, and the PIN
    // held so far stays (the build default when none was held).
    void unusableSettingsPinIsRefused_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("usable");
        // Four and eight digits are the limits that are still accepted; the rows with three and
        // nine lie just outside them.
        QTest::newRow("four digits") << "0042" << true;
        QTest::newRow("eight digits") << "12345678" << true;
        // An empty PIN is accepted although it is shorter than four digits, because it means that
        // no PIN is asked for.
        QTest::newRow("empty: no PIN asked") << "" << true;
        QTest::newRow("a letter") << "12a4" << false;
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("nine digits") << "123456789" << false;
        // Five characters, so the length would do; the blank is what makes it unusable.
        QTest::newRow("blank inside") << "12 34" << false;
        // Four Arabic-Indic digits take 8 bytes in UTF-8, so a length check on bytes would let
        // them through. The test for digits must accept 0 to 9 only.
        QTest::newRow("other digits") << "١٢٣٤" << false;
    }
    void unusableSettingsPinIsRefused() {
        QFETCH(QString, pin);
        QFETCH(bool, usable);
        const std::string value = pin.toStdString();
        QCOMPARE(ServiceTerminals::isUsableSettingsPin(value), usable);

        LinkEnvironment env;
        auto terminals = env.get<ServiceTerminals>();
        Json reply = fixture("connect_response");
        reply["config"]["data"]["settings_pin"] = value;
        terminals->setData(ConnectResponse::fromJson(reply));
        // No PIN was held before this reply, so a refused one leaves the build default in force.
        QCOMPARE(terminals->getSettingsPin(), usable ? value : LinkEnvironment::kDefaultPin);

        // Puts a usable PIN in place, so that the refused update below has 4321 to fall back on
        // instead of the default.
        terminals->setData(connectReply());
        terminals->updateConfig(TerminalConfigData(30, value));
        QCOMPARE(terminals->getSettingsPin(), usable ? value : std::string("4321"));
        // A refused PIN must not take the rest of the update with it: the new timeout of 30 is
        // applied either way.
        QCOMPARE(*terminals->data()->config().data()->sessionTimeoutMinutes(), std::int64_t(30));
        // The bad PIN arrives twice, once with the reply and once with the update, and each
        // refusal logs one error. The good reply in between adds none.
        QCOMPARE(env.logs->matching("Settings PIN refused", vitrel::support::logging::Level::Error)
                     .size(),
                 std::size_t(usable ? 0 : 2));
        // A value as short as 123 could turn up by chance inside other logged text, so the search
        // is made from four characters on.
        if (!usable && value.size() >= 4) QVERIFY(env.logs->all().find(value) == std::string::npos);
    }

    void renewalAgeRoundsHalvesAwayFromZero_data() {
        QTest::addColumn<qint64>("timeout");
        QTest::addColumn<qint64>("age");
        // The renewal age is three quarters of the session timeout: 240 * 0.75 = 180 minutes.
        QTest::newRow("default 240") << qint64(240) << qint64(180);
        QTest::newRow("10 -> 7.5") << qint64(10) << qint64(8);
        QTest::newRow("1 -> 0.75") << qint64(1) << qint64(1);
        QTest::newRow("2 -> 1.5") << qint64(2) << qint64(2);
        // 2.25 is below the half and goes down to 2, which tells rounding from always going up.
        QTest::newRow("3 -> 2.25") << qint64(3) << qint64(2);
        QTest::newRow("0") << qint64(0) << qint64(0);
        // The half goes away from zero, to -2; rounding halves upward would give -1.
        QTest::newRow("-2 -> -1.5") << qint64(-2) << qint64(-2);
        // Three quarters of the largest int64 in minutes would overflow a clock that counts 64-bit
        // nanoseconds. The bounded 37500000 minutes are 2.25e18 nanoseconds, which still fit.
        QTest::newRow("huge is bounded") << qint64(9223372036854775807LL) << qint64(37500000);
    }
    void renewalAgeRoundsHalvesAwayFromZero() {
        QFETCH(qint64, timeout);
        QFETCH(qint64, age);
        QCOMPARE(ServiceTerminals::renewalAge(timeout).count(), std::chrono::minutes::rep(age));
    }

    // Without a connect reply the check does nothing and the timer is not started again; a
    // subscription younger than the renewal age only reschedules the check.
    void checkWithoutRenewalOnlyReschedules() {
        LinkEnvironment env;
        auto now = ServiceTerminals::Clock::now();
        // The service gets its time from this function. It captures `now` by reference, so
        // changing the variable moves the clock without any waiting.
        ServiceTerminals terminals(env.terminalsCollaborators(), [&] { return now; });
        run(terminals.checkSubscription());
        QVERIFY(!terminals.isSubscriptionTimerActive());

        Json reply = fixture("connect_response");  // session timeout 10 min: renew after 8
        terminals.setData(ConnectResponse::fromJson(reply));
        // Marks the subscription as made at the current `now`, from which its age is counted.
        terminals.updateSubscribedAt();
        // One second short of the 8 minutes, so the check must still treat the subscription as
        // young.
        now += std::chrono::minutes(7) + std::chrono::seconds(59);
        run(terminals.checkSubscription());
        QVERIFY(terminals.isSubscriptionTimerActive());
        // Unlinking has to stop the timer too, or a check would fire for a terminal that has no
        // reply any more.
        terminals.clear();
        QVERIFY(!terminals.isSubscriptionTimerActive());
    }

    // The renewal age is measured on a monotonic clock: setting the wall clock back (a time
    // sync, an operator) must not hold the renewal back past the POS session.
    void renewalAgeIsMeasuredOnAMonotonicClock() { QVERIFY(ServiceTerminals::Clock::is_steady); }

    void deviceNameIsReadAndLookedUpOnce() {
        LinkEnvironment env;
        int lookups = 0;
        // Stands in for the platform's lookup and counts its calls. The pause of 20 ms keeps the
        // first lookup pending while the second request comes in.
        ServiceDevice device(env.storage, [&lookups]() -> QCoro::Task<std::string> {
            ++lookups;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return std::string("Зал-2");
        });
        device.init();
        // init() just reads the store; with nothing stored there is no name yet, and no lookup has
        // been started.
        QVERIFY(!device.deviceName());
        QCOMPARE(env.logs->lines("Вызван null").size(), std::size_t(1));

        // Both requests are started before either is awaited, so they overlap. The device is
        // passed by reference and outlives the coroutine, because run() waits for it to finish.
        auto both = [](ServiceDevice& d) -> QCoro::Task<std::string> {
            auto first = d.getDeviceName();
            auto second = d.getDeviceName();
            const std::string a = co_await std::move(first);
            const std::string b = co_await std::move(second);
            co_return a + "|" + b;
        };
        QCOMPARE(run(both(device)), std::string("Зал-2|Зал-2"));
        // The second caller has to join the pending lookup instead of starting its own.
        QCOMPARE(lookups, 1);
        QCOMPARE(run(device.getDeviceName()), std::string("Зал-2"));
        // A request made after the lookup has finished is answered from the name already held.
        QCOMPARE(lookups, 1);

        env.storage->putString(ServiceDevice::kKeyDeviceName, "Касса 3");
        // Created without a lookup function, so the expected name can only come from the store.
        ServiceDevice stored(env.storage);
        stored.init();
        QCOMPARE(run(stored.getDeviceName()), std::string("Касса 3"));
        // Asking again gives the name again (it was once given away to the first caller).
        QCOMPARE(run(stored.getDeviceName()), std::string("Касса 3"));

        ServiceDevice platform(env.storage);
        // The name has to be removed before init(), which would otherwise load it.
        env.storage->remove(ServiceDevice::kKeyDeviceName);
        platform.init();
        QCOMPARE(run(platform.getDeviceName()), std::string());
        // An empty result still counts as a known name: the optional holds a value, unlike the
        // unset one right after init() at the start of this test.
        QCOMPARE(platform.deviceName(), std::optional<std::string>(""));
    }
};

// The QCoreApplication made here provides the event handling that the timers and coroutines depend
// on, without a display.
QTEST_GUILESS_MAIN(LinkStateTest)
#include "linkstatetest.moc"
