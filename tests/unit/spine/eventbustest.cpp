/*
 * Checks the event bus and the periodic timer. A post calls the subscribers of exactly that event
 * type at once, in the order they subscribed, and returns when they are done. What subscribe
 * returns may be thrown away and the callback stays listed, while the handle from listen ends the
 * subscription when it is destroyed. The timer ticks only while an event loop runs, which the
 * waiting macros of QTest provide.
 */
#include <QSignalSpy>
#include <QTest>

#include "support/events/ToolsEventBus.h"
#include "support/events/UtilsTimer.h"

using namespace vitrel::support::events;

namespace {
// Derived inherits from Base so that the tests can tell delivery by exact type from delivery along
// the inheritance.
struct Base : Event {};
struct Derived : Base {};
struct Other : Event {};
}  // namespace

class EventBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliversToExactTypeInOrder() {
        ToolsEventBus bus;
        std::vector<std::string> seen;
        bus.subscribe<Base>([&](const Base&) { seen.push_back("base1"); });
        bus.subscribe<Derived>([&](const Derived&) { seen.push_back("derived"); });
        bus.subscribe<Base>([&](const Base&) { seen.push_back("base2"); });
        // A Derived is also a Base, yet neither Base subscriber is called.
        bus.post(Derived{});
        QCOMPARE(seen, (std::vector<std::string>{"derived"}));
        seen.clear();
        bus.post(Base{});
        QCOMPARE(seen, (std::vector<std::string>{"base1", "base2"}));
        seen.clear();
        bus.post(Other{});  // nobody listens: dropped
        QVERIFY(seen.empty());
    }

    void changesInsideCallbackAffectOnlyTheNextPost() {
        ToolsEventBus bus;
        int a = 0, b = 0, late = 0;
        // Declared before the subscription because the callback captures it by reference and uses
        // it to remove itself.
        std::shared_ptr<EventBusSubscriber> self;
        self = bus.subscribe<Base>([&](const Base&) {
            ++a;
            self->unsubscribe();
            bus.subscribe<Base>([&](const Base&) { ++late; });
        });
        bus.subscribe<Base>([&](const Base&) { ++b; });
        bus.post(Base{});
        QCOMPARE(a, 1);
        QCOMPARE(b, 1);
        QCOMPARE(late, 0);
        bus.post(Base{});
        // In the second round the first callback is gone and the one it added takes part, so a
        // stays at 1 while b reaches 2 and late 1.
        QCOMPARE(a, 1);
        QCOMPARE(b, 2);
        QCOMPARE(late, 1);
    }

    // A view-model destroyed by an earlier subscriber's callback must not be called afterwards.
    void subscriberRemovedDuringDeliveryIsNotCalled() {
        ToolsEventBus bus;
        int removedCalls = 0;
        // Held by pointer so that another callback can destroy the subscription in the middle of a
        // delivery.
        auto removed = std::make_unique<EventSubscription>(
            bus.listen<Base>([&](const Base&) { ++removedCalls; }));
        EventSubscription first = bus.listen<Base>([&](const Base&) { removed.reset(); });
        // The remover must come first in delivery order: re-subscribe the counted one after it.
        *removed = bus.listen<Base>([&](const Base&) { ++removedCalls; });
        bus.post(Base{});
        QCOMPARE(removedCalls, 0);
        // Only the remover is left. Assigning a new subscription to the handle had already ended
        // the one it held before.
        QCOMPARE(bus.subscriberCount(), std::size_t(1));
    }

    void subscriptionEndsWithItsHandleAndOutlivesTheBus() {
        auto bus = std::make_unique<ToolsEventBus>();
        int n = 0;
        {
            EventSubscription s = bus->listen<Base>([&](const Base&) { ++n; });
            // The move hands over the one subscription and does not add a second, so the post
            // raises n by one.
            EventSubscription moved = std::move(s);
            bus->post(Base{});
            QCOMPARE(n, 1);
        }
        bus->post(Base{});
        QCOMPARE(n, 1);
        QCOMPARE(bus->subscriberCount(), std::size_t(0));
        EventSubscription late = bus->listen<Base>([&](const Base&) { ++n; });
        bus.reset();
        late.reset();  // the bus is gone: nothing to do, nothing touched
    }

    void sameCallbackTwiceAndUnsubscribeOne() {
        ToolsEventBus bus;
        int n = 0;
        std::function<void(const Base&)> cb = [&](const Base&) { ++n; };
        // Each subscribe makes an entry of its own, even for an equal callback. Removing the first
        // leaves the second, and n goes from 2 to 3 on the next post.
        auto s1 = bus.subscribe<Base>(cb);
        bus.subscribe<Base>(cb);
        bus.post(Base{});
        QCOMPARE(n, 2);
        bus.unsubscribe(s1);
        bus.unsubscribe(s1);  // not listed any more: nothing happens
        bus.post(Base{});
        QCOMPARE(n, 3);
    }

    void exceptionStopsDeliveryAndReachesPoster() {
        ToolsEventBus bus;
        int later = 0;
        bus.subscribe<Base>([](const Base&) { throw std::runtime_error("boom"); });
        bus.subscribe<Base>([&](const Base&) { ++later; });
        // The callback runs inside post, so its exception comes out there and the subscribers
        // behind it are skipped.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bus.post(Base{}));
        QCOMPARE(later, 0);
    }

    void timerTicksAfterOnePeriodAndRestartKeepsOne() {
        int ticks = 0;
        UtilsTimer timer(std::chrono::milliseconds(30), [&](UtilsTimer& t) {
            ++ticks;
            QCOMPARE(&t, &timer);
        });
        timer.start();
        timer.start();  // still one periodic timer
        // Starting does not tick at once; the first tick comes after a full period.
        QCOMPARE(ticks, 0);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
        timer.cancel();
        const int stopped = ticks;
        QTest::qWait(100);  // three periods without a tick
        QCOMPARE(ticks, stopped);
        QVERIFY(!timer.isActive());
        // Cancelling is not final: the same timer can be started again.
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks > stopped, 2000);
    }
};

QTEST_GUILESS_MAIN(EventBusTest)
#include "eventbustest.moc"
