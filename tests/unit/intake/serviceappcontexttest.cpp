// ServiceAppContext: one event per replacement and per clear, the promotion and carousel lists
// without images that failed to load, and failed images tried again on a doubling schedule.

#include <QElapsedTimer>
#include <QTest>

#include <QCoro/QCoroTask>

#include "IntakeTestSupport.h"
#include "app/models/AppContext.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/AppContextReceiver.h"

using namespace intaketest;
using vitrel::app::models::AppContext;
using vitrel::app::services::AppContextReceiver;
using vitrel::app::services::ServiceAppContext;
using vitrel::support::format::JsonFormatError;

namespace {

Json promotion(const std::string& name, const std::string& imageUrl) {
    return Json{{"name", name}, {"tags", Json::array()}, {"imageUrl", imageUrl}};
}

AppContext contextWith(std::vector<std::string> images, Json promotions, bool withOrder = true) {
    Json json = {{"terminalId", kPosTerminal}, {"greetingPromoImages", images}};
    if (withOrder)
        json["order"] = {{"orderItems", Json::array()}, {"loyalty", {{"promotions", promotions}}}};
    return AppContext::fromJson(json);
}

std::vector<std::string> promotionNames(const ServiceAppContext& service) {
    std::vector<std::string> names;
    for (const auto& p : service.getPromotions()) names.push_back(p.name());
    return names;
}

using Strings = std::vector<std::string>;

}  // namespace

class ServiceAppContextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySetAndClearPostsOneEvent() {
        IntakeEnvironment env;
        auto service = env.get<ServiceAppContext>();
        QVERIFY(!service->context());
        QVERIFY(service->getPromotions().empty());
        QVERIFY(service->getGreetingPromoImages().empty());

        const AppContext context = contextWith({"a"}, Json::array());
        service->setContext(context);
        service->setContext(context);  // equal contexts are announced too
        QCOMPARE(env.contextEvents, 2);
        QVERIFY(service->context() && *service->context() == context);

        service->addFailedImage("x");
        service->clear();  // after an unlink the screens show the empty state
        QCOMPARE(env.contextEvents, 3);
        QVERIFY(!service->context());
        QVERIFY(service->getGreetingPromoImages().empty());
        QCOMPARE(service->failedImages(), Strings{"x"});  // clear keeps the failed images
    }

    void failedImagesAreLeftOutForEveryLaterContext() {
        IntakeEnvironment env;
        auto service = env.get<ServiceAppContext>();
        service->setContext(contextWith(
            {"u1", "u2", "u3"},
            Json::array({promotion("p1", "u2"), promotion("p2", "u4"), promotion("p3", "u5")})));
        QCOMPARE(service->getGreetingPromoImages(), (Strings{"u1", "u2", "u3"}));
        QCOMPARE(promotionNames(*service), (Strings{"p1", "p2", "p3"}));

        QVERIFY(service->addFailedImage("u2"));
        QVERIFY(!service->addFailedImage("u2"));
        QVERIFY(service->addFailedImage("u5"));
        QCOMPARE(env.contextEvents, 1);  // recording a failure posts nothing by itself
        QCOMPARE(service->getGreetingPromoImages(), (Strings{"u1", "u3"}));
        QCOMPARE(promotionNames(*service), (Strings{"p2"}));

        // A later context keeps its order, still without the failed images.
        service->setContext(contextWith(
            {"u3", "u2", "u1", "u5"}, Json::array({promotion("q1", "u5"), promotion("q2", "u1")})));
        QCOMPARE(service->getGreetingPromoImages(), (Strings{"u3", "u1"}));
        QCOMPARE(promotionNames(*service), (Strings{"q2"}));
        QCOMPARE(service->failedImages(), (Strings{"u2", "u5"}));

        // No order: no promotions, the carousel still filtered.
        service->setContext(contextWith({"u2", "u6"}, Json::array(), false));
        QVERIFY(service->getPromotions().empty());
        QCOMPARE(service->getGreetingPromoImages(), Strings{"u6"});
    }

    void retryWaitsDoubleUpToHalfAnHour() {
        ServiceAppContext service(std::make_shared<vitrel::support::events::ToolsEventBus>());
        const std::vector<int> minutes{1, 2, 4, 8, 16, 30, 30};
        for (int failures = 1; failures <= int(minutes.size()); ++failures)
            QCOMPARE(service.retryDelay(failures),
                     std::chrono::milliseconds(minutes[std::size_t(failures - 1)] * 60000));
    }

    // A failed picture is left out at once and tried again; it comes back (with an event, so
    // the screens rebuild) only once it loads, and every failed try doubles the wait.
    void failedImageComesBackWhenItLoads() {
        IntakeEnvironment env;
        using namespace std::chrono_literals;
        auto service =
            std::make_shared<ServiceAppContext>(env.bus, ServiceAppContext::RetryDelays{40ms, 1s});
        std::vector<std::pair<std::string, qint64>> tries;
        QElapsedTimer clock;
        clock.start();
        bool loads = false;
        service->setImageProbe([&](std::string url) -> QCoro::Task<bool> {
            tries.emplace_back(url, clock.elapsed());
            co_return loads;
        });
        service->setContext(contextWith({"u1", "u2"}, Json::array({promotion("p", "u2")})));
        const int events = env.contextEvents;
        QVERIFY(service->addFailedImage("u2"));
        QCOMPARE(service->getGreetingPromoImages(), Strings{"u1"});
        QVERIFY(service->getPromotions().empty());

        QTRY_COMPARE(tries.size(), std::size_t(2));  // after 40 ms, then 80 ms more
        QVERIFY(tries[1].second - tries[0].second >= 70);
        QCOMPARE(env.contextEvents, events);  // still failing: nothing comes back
        QVERIFY(service->isImageFailed("u2"));

        loads = true;
        QTRY_VERIFY(!service->isImageFailed("u2"));
        QCOMPARE(tries.size(), std::size_t(3));
        QCOMPARE(env.contextEvents, events + 1);
        QCOMPARE(service->getGreetingPromoImages(), (Strings{"u1", "u2"}));
        QCOMPARE(promotionNames(*service), Strings{"p"});
        QVERIFY(service->failedImages().empty());
    }

    // Without a probe the address simply comes back after the wait, for the screens to try; a
    // second failure waits twice as long.
    void withoutProbeTheAddressComesBackForTheScreensToTry() {
        IntakeEnvironment env;
        using namespace std::chrono_literals;
        ServiceAppContext service(env.bus, ServiceAppContext::RetryDelays{40ms, 1s});
        QVERIFY(service.addFailedImage("u"));
        QTRY_VERIFY(!service.isImageFailed("u"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(service.addFailedImage("u"));
        QTRY_VERIFY(!service.isImageFailed("u"));
        QVERIFY(clock.elapsed() >= 75);
    }

    // The subscription reply reaches the service through the terminal link's receiver.
    void receiverDecodesOrLeavesTheContext() {
        IntakeEnvironment env;
        auto receiver = env.get<AppContextReceiver>();
        auto service = env.get<ServiceAppContext>();
        QCOMPARE(static_cast<void*>(dynamic_cast<ServiceAppContext*>(receiver.get())),
                 static_cast<void*>(service.get()));
        receiver->setContextJson(context("from the subscription"));
        QCOMPARE(service->context()->greetingText(),
                 std::optional<std::string>("from the subscription"));
        QCOMPARE(env.contextEvents, 1);

        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError, receiver->setContextJson(Json{{"greetingPromoImages", "not a list"}}));
        QCOMPARE(service->context()->greetingText(),
                 std::optional<std::string>("from the subscription"));
        QCOMPARE(env.contextEvents, 1);
    }
};

QTEST_GUILESS_MAIN(ServiceAppContextTest)
#include "serviceappcontexttest.moc"
#include "support/events/ToolsEventBus.h"
