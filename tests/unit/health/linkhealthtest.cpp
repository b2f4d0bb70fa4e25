// The link-down rule for staff: a table of observation sequences, each step with the change it
// must report, and the faults listed at the end.

#include <QTest>
#include <vector>

#include "app/services/health/LinkHealth.h"

using namespace vitrel::app::services;
using Change = LinkHealth::Change;
using TimePoint = LinkHealth::TimePoint;
using std::chrono::seconds;

namespace {

// Feeds timed link observations to one `LinkHealth` per table row and checks the change reported
// at each step. The helpers build observations, `rule_data` arranges them into rows, and `rule`
// plays a row in order and compares the faults left after its last step. Times are whole seconds
// around a fixed base, so no test waits or reads a clock. The base lies 50 years of 365 days after
// the clock's epoch, so negative offsets such as -30 are still ordinary times.
const TimePoint kBase = TimePoint(std::chrono::hours(24 * 365 * 50));

TimePoint at(int s) {
    return kBase + seconds(s);
}

// One look at the link. `time` is in seconds from `kBase`, and the steps of a row must be in
// rising order because `LinkHealth` keeps state between them.
struct Step {
    int time;
    LinkObservation seen;
    Change expected;
};

// A paired display whose parts are as given; the subscription made at `subscribed` seconds.
LinkObservation paired(bool broker, std::optional<int> subscribed, std::string terminal = "pos-1") {
    LinkObservation o;
    o.pairedTerminal = std::move(terminal);
    o.brokerWorking = broker;
    // Without a value the field stays unset, which stands for a display that has no subscription.
    // The rows write this as `{}`.
    if (subscribed) o.subscribedAt = at(*subscribed);
    return o;
}

LinkObservation unpaired(std::optional<int> subscribed = std::nullopt) {
    // An empty terminal name is what makes the observation unpaired. The broker is set as working,
    // so these steps differ from a paired one by the pairing and perhaps the subscription.
    LinkObservation o = paired(true, subscribed, "");
    return o;
}

LinkObservation withBackendFailing(LinkObservation o, int since) {
    o.backendFailingSince = at(since);
    return o;
}

LinkObservation withTimeout(LinkObservation o, int minutes) {
    o.sessionTimeout = std::chrono::minutes(minutes);
    return o;
}

}  // namespace

// QTest needs the metatype to carry these vectors as table columns. The macro has to stand at
// global scope, after `Step` is complete.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<LinkFault>)

class LinkHealthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data() {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<std::vector<LinkFault>>("faults");
        const auto N = Change::None;
        const auto Down = Change::Down;
        const auto Up = Change::Up;

        QTest::newRow("not paired: never down")
            << std::vector<Step>{{0, unpaired(), N}, {600, unpaired(), N}}
            << std::vector<LinkFault>{};
        // The limit is inclusive: 59 s gives no change and 60 s gives Down. At 61 the link is
        // still down, but the change was already reported.
        QTest::newRow("paired, nothing works: down after 60 s, reported once")
            << std::vector<Step>{{0, paired(false, {}), N},
                                 {59, paired(false, {}), N},
                                 {60, paired(false, {}), Down},
                                 {61, paired(false, {}), N}}
            << std::vector<LinkFault>{{LinkPart::Broker, at(0)}, {LinkPart::Subscription, at(0)}};
        // The outage runs from 10, so the look at 69 is 59 s into it. The broker is back at 70,
        // just when the limit would have been reached.
        QTest::newRow("broker gone for 59 s: stays up")
            << std::vector<Step>{{0, paired(true, 0), N},
                                 {10, paired(false, 0), N},
                                 {69, paired(false, 0), N},
                                 {70, paired(true, 0), N}}
            << std::vector<LinkFault>{};
        // Going down takes 60 s, from 10 to 70, but coming up takes no waiting: the first good
        // look at 71 reports Up and empties the fault list.
        QTest::newRow("broker gone for 60 s: down, up as soon as it is back")
            << std::vector<Step>{{0, paired(true, 0), N},
                                 {10, paired(false, 0), N},
                                 {70, paired(false, 0), Down},
                                 {71, paired(true, 0), Up}}
            << std::vector<LinkFault>{};
        // The good look at 50 ends the first outage. The second counts from 51, so 110 is 59 s and
        // 111 is 60 s, and the listed fault starts at 51, not 0.
        QTest::newRow("broker back, then gone again: the clock starts anew")
            << std::vector<Step>{{0, paired(false, 0), N},
                                 {50, paired(true, 0), N},
                                 {51, paired(false, 0), N},
                                 {110, paired(false, 0), N},
                                 {111, paired(false, 0), Down}}
            << std::vector<LinkFault>{{LinkPart::Broker, at(51)}};
        // The fault carries the time given in the observation, -30, and not that of the first
        // look. Even 630 s of failure does not bring the link down.
        QTest::newRow("backend failing alone: listed, not down")
            << std::vector<Step>{{0, withBackendFailing(paired(true, 0), -30), N},
                                 {600, withBackendFailing(paired(true, 0), -30), N}}
            << std::vector<LinkFault>{{LinkPart::Backend, at(-30)}};
        QTest::newRow("backend and subscription failing: down, both listed")
            << std::vector<Step>{{0, withBackendFailing(paired(true, {}), 0), N},
                                 {60, withBackendFailing(paired(true, {}), 0), Down}}
            << std::vector<LinkFault>{{LinkPart::Backend, at(0)}, {LinkPart::Subscription, at(0)}};
        // Ten minutes are 600 s, so the subscription made at 0 is good at 599 and expired at 600.
        // The 60 s then run from 600, which gives Down at 660. A subscription made at 661 brings
        // the link up at once.
        QTest::newRow("subscription older than the session timeout: expired")
            << std::vector<Step>{{0, withTimeout(paired(true, 0), 10), N},
                                 {599, withTimeout(paired(true, 0), 10), N},
                                 {600, withTimeout(paired(true, 0), 10), N},
                                 {660, withTimeout(paired(true, 0), 10), Down},
                                 {661, withTimeout(paired(true, 661), 10), Up}}
            << std::vector<LinkFault>{};
        QTest::newRow("stored pairing at the first look: an earlier subscription counts")
            << std::vector<Step>{{0, paired(true, -30), N}, {300, paired(true, -30), N}}
            << std::vector<LinkFault>{};
        // The subscription from 0 is older than the unpaired look at 10, so it belongs to the
        // earlier pairing. The fault counts from the first look at the new pairing, 20, and
        // reaches 60 s at 80.
        QTest::newRow("paired anew: the old subscription does not count")
            << std::vector<Step>{{0, paired(true, 0), N},
                                 {10, unpaired(0), N},
                                 {20, paired(true, 0, "pos-2"), N},
                                 {80, paired(true, 0, "pos-2"), Down}}
            << std::vector<LinkFault>{{LinkPart::Subscription, at(20)}};
        // Made at 15, the subscription lies after the unpaired look at 10 but before the pairing
        // is first seen at 20. It must count, or every pairing made between two looks would seem
        // to lack one.
        QTest::newRow("paired anew: a subscription since the last unpaired look counts")
            << std::vector<Step>{{0, paired(true, 0), N},
                                 {10, unpaired(0), N},
                                 {20, paired(true, 15, "pos-2"), N},
                                 {80, paired(true, 15, "pos-2"), N}}
            << std::vector<LinkFault>{};
        // Unpairing ends the down state with one Up. Afterwards the missing subscription is no
        // fault, however long it lasts.
        QTest::newRow("unlinked while down: up, not watched")
            << std::vector<Step>{{0, paired(false, {}), N},
                                 {60, paired(false, {}), Down},
                                 {61, unpaired(), Up},
                                 {200, unpaired(), N}}
            << std::vector<LinkFault>{};
    }

    void rule() {
        QFETCH(std::vector<Step>, steps);
        QFETCH(std::vector<LinkFault>, faults);
        // One object serves the whole row, since the outage clocks and the down state carry over
        // from step to step.
        LinkHealth health;
        for (const Step& step : steps) {
            const Change change = health.update(step.seen, at(step.time));
            QVERIFY2(change == step.expected,
                     qPrintable(QStringLiteral("at %1 s: change %2, expected %3")
                                    .arg(step.time)
                                    .arg(int(change))
                                    .arg(int(step.expected))));
            // Checked after each step, so the flag and the start time of the down state can never
            // disagree, in whichever order changes come.
            QCOMPARE(health.isDown(), health.downSince().has_value());
        }
        // Vector equality compares the order of the parts and their start times too, so the rows
        // list Broker or Backend before Subscription.
        QVERIFY(health.faults() == faults);
    }
};

QTEST_GUILESS_MAIN(LinkHealthTest)
#include "linkhealthtest.moc"
