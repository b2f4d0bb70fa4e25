// ServiceAppContext: one event per replacement, clear without an event, and the promotion and
// carousel lists without images that failed to load, for every later context too.

#include <QTest>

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
    void everySetPostsOneEventAndClearPostsNone() {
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
        service->clear();
        QCOMPARE(env.contextEvents, 2);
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
