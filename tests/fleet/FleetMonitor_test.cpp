/*
 * FleetMonitor is run here without a network or real waiting: a fake browser delivers service
 * lists, a fake clock sets the time, and a replaced fetcher records each request and keeps its
 * callback. A test usually lists services, lets the event loop run so that the queued poll asks
 * for them, fills `answers` and then releases the held callbacks before it looks at the members.
 * Answering before the poll has run does nothing, as no fetch is in flight yet. Polls after the
 * first are started by hand, after moving the clock.
 */
#include "fleet/FleetMonitor.h"

#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHostInfo.h"
#include "platform/fake/FakeServiceBrowser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <limits>

using kestrova::fleet::FleetMember;
using kestrova::fleet::FleetMonitor;
using kestrova::fleet::FleetSnapshot;
using kestrova::platform::BrowsedService;
using kestrova::platform::Clock;
using kestrova::platform::HostInfo;
using kestrova::platform::ScopedPort;
using kestrova::platform::ServiceBrowser;
using kestrova::platform::fake::FakeClock;
using kestrova::platform::fake::FakeHostInfo;
using kestrova::platform::fake::FakeServiceBrowser;
using Reach = FleetMember::Reachability;

namespace {

const QString own = QStringLiteral("_kestrova._tcp");
const QString ssh = QStringLiteral("_ssh._tcp");
const QString rfb = QStringLiteral("_rfb._tcp");

// The three fakes are put into their ports before `monitor` is constructed and outlive it, because
// members are built in declaration order and destroyed in reverse. The monitor has to stay below
// them.
class FleetMonitorTest : public ::testing::Test {
protected:
    FleetMonitorTest() {
        host->name = QStringLiteral("self");
        monitor.setFetcher([this](const BrowsedService& service, const QString& token, QObject*,
                                  FleetMonitor::FetchDone done) {
            asked.append(service.name);
            tokens.append(token);
            // Keeping the callback leaves the fetch in flight until the test decides. That is what
            // makes it possible to check how many run at once and in which order their results
            // arrive.
            pending.append({service.name, std::move(done)});
        });
    }

    // The first poll after a start or a new listing is queued on the event loop, so nothing is
    // asked until this runs.
    void settle() { QCoreApplication::processEvents(); }
    // Answers every fetch in flight: a snapshot from `answers` where there is one, nothing otherwise.
    void answerAll() {
        while (!pending.isEmpty()) {
            // The entry is taken out before its callback runs, because the callback can start
            // queued fetches that append to the same list. The loop goes on until those are
            // answered too.
            auto [name, done] = pending.takeFirst();
            done(answers.contains(name) ? std::optional<FleetSnapshot>(answers.value(name)) : std::nullopt);
        }
    }
    // The capture time is the fake clock's present, so a record made before the clock moves grows
    // old with it. Tests that need a fresh capture build a new one.
    FleetSnapshot snap(const QString& id, const QString& name, double cpu = 10, quint64 used = 1, quint64 total = 2) {
        FleetSnapshot s;
        s.machineID = id;
        s.name = name;
        s.cpuPercent = cpu;
        s.memoryUsedBytes = used;
        s.memoryTotalBytes = total;
        s.capturedAt = clock->now();
        return s;
    }
    // The search goes by displayed name. Once a peer has answered, that is the name in its
    // snapshot, which can differ from the service name it was listed under.
    const FleetMember* find(const QString& name) const {
        for (const FleetMember& m : monitor.members())
            if (m.name == name) return &m;
        return nullptr;
    }
    void startAndList(const QString& type, const QStringList& names) {
        // Later calls in a test reach the monitor already running, so they add listings without a
        // second start.
        if (!monitor.isBrowsing()) monitor.start(QStringLiteral("tok"), 5);
        QList<BrowsedService> set;
        for (const QString& n : names) set.append(FakeServiceBrowser::service(n, type));
        browser->list(type, set);
    }

    std::shared_ptr<FakeServiceBrowser> browser = std::make_shared<FakeServiceBrowser>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>();
    ScopedPort<ServiceBrowser> browserPort{browser};
    ScopedPort<Clock> clockPort{clock};
    ScopedPort<HostInfo> hostPort{host};
    FleetMonitor monitor;
    QStringList asked, tokens;
    QList<std::pair<QString, FleetMonitor::FetchDone>> pending;
    QHash<QString, FleetSnapshot> answers;
};

TEST_F(FleetMonitorTest, BrowsesTheFourTypesAndMergesOneNameIntoOneMemberWithSortedLabels) {
    monitor.start(QStringLiteral("tok"), 5);
    EXPECT_EQ(browser->started(), FleetMonitor::serviceTypes());
    EXPECT_TRUE(monitor.isBrowsing());
    // Two rules leave entries out: "self" has this computer's name and "mine" is flagged as local.
    // That leaves "mini", listed under two types and merged into one member.
    browser->list(rfb, {FakeServiceBrowser::service("mini", rfb), FakeServiceBrowser::service("self", rfb)});
    browser->list(ssh, {FakeServiceBrowser::service("mini", ssh), FakeServiceBrowser::service("self", ssh),
                        FakeServiceBrowser::service("mine", ssh, /*local=*/true)});
    browser->list(own, {FakeServiceBrowser::service("self", own)});
    ASSERT_EQ(monitor.members().size(), 1);
    const FleetMember& m = monitor.members().front();
    EXPECT_EQ(m.machineID, "mini");
    EXPECT_EQ(m.host, "mini");
    EXPECT_EQ(m.reachability, Reach::discovered);
    // Upper-case S sorts before lower-case c.
    EXPECT_EQ(m.services, QStringList({"SSH", "Screen Sharing"}));
    // This computer's own fleet service is never polled.
    settle();
    EXPECT_EQ(monitor.endpointCount(), 0);
    EXPECT_EQ(FleetMonitor::serviceLabel("_smb._tcp"), "File Sharing");
    EXPECT_EQ(FleetMonitor::serviceLabel("_ftp._tcp"), "_ftp._tcp");
}

TEST_F(FleetMonitorTest, WithoutAComputerNameNothingIsLeftOut) {
    // "self" is left out only because it equals the host's name. With no name to compare, it is
    // listed like any other.
    host->name.reset();
    startAndList(ssh, {"self"});
    EXPECT_EQ(monitor.members().size(), 1);
}

TEST_F(FleetMonitorTest, AnAnsweringPeerIsReKeyedByItsMachineIdAndFoundAgainByName) {
    startAndList(own, {"N"});
    ASSERT_EQ(monitor.members().size(), 1);
    EXPECT_EQ(monitor.members().front().machineID, "N");
    settle();  // the first poll runs at once
    ASSERT_EQ(asked, QStringList({"N"}));
    EXPECT_EQ(tokens, QStringList({"tok"}));
    // The key is the service name that was asked, "N", while the snapshot inside calls itself
    // "Alpha" with id M1. The member takes its id and name from the snapshot, and `host` keeps
    // "N".
    answers["N"] = snap("M1", "Alpha");
    answerAll();
    ASSERT_EQ(monitor.members().size(), 1);
    FleetMember m = monitor.members().front();
    EXPECT_EQ(m.machineID, "M1");
    EXPECT_EQ(m.name, "Alpha");
    EXPECT_EQ(m.host, "N");
    EXPECT_EQ(m.reachability, Reach::live);
    EXPECT_EQ(m.services, QStringList({"Kestrova"}));
    EXPECT_EQ(monitor.knownCount(), 1);

    // The peer's server advertises under the name it also writes into its snapshot.
    browser->list(ssh, {FakeServiceBrowser::service("Alpha", ssh)});
    ASSERT_EQ(monitor.members().size(), 1);
    m = monitor.members().front();
    EXPECT_EQ(m.machineID, "M1");
    EXPECT_EQ(m.reachability, Reach::live);
    EXPECT_EQ(m.services, QStringList({"Kestrova", "SSH"}));
}

TEST_F(FleetMonitorTest, LiveTurnsStaleOnAFailedPollIsPrunedAt600sAndComesBack) {
    // The server advertises under the name its snapshot carries.
    startAndList(own, {"Alpha"});
    settle();
    answers["Alpha"] = snap("M1", "Alpha");
    answerAll();
    const QDateTime answeredAt = clock->now();

    // With no answer stored, the next fetch returns nothing, which is a failed poll. The member
    // turns stale from the time of that failure, 5 s after the last answer, and keeps its old
    // snapshot.
    answers.clear();
    clock->advance(5);
    monitor.poll();
    answerAll();
    ASSERT_NE(find("Alpha"), nullptr);
    EXPECT_EQ(find("Alpha")->reachability, Reach::stale);
    const QDateTime since = find("Alpha")->staleSince;
    EXPECT_EQ(since, answeredAt.addSecs(5));
    EXPECT_TRUE(find("Alpha")->snapshot.has_value());

    clock->advance(5);
    monitor.poll();
    answerAll();
    EXPECT_EQ(find("Alpha")->staleSince, since) << "a further failure changes nothing";

    // The 600 s run from the last answer, not from `staleSince`. At 599 s the peer has been stale
    // for 594 s and stays; one second later it goes. Counting from the failure would have kept it
    // 5 s longer.
    clock->setNow(answeredAt.addSecs(599));
    monitor.poll();
    answerAll();
    EXPECT_NE(find("Alpha"), nullptr) << "599 s after the last answer it is kept";
    clock->setNow(answeredAt.addSecs(600));
    monitor.poll();
    answerAll();
    EXPECT_TRUE(monitor.members().isEmpty());

    // Its endpoint is still asked, and an answer brings it back.
    answers["Alpha"] = snap("M1", "Alpha");
    monitor.poll();
    EXPECT_EQ(asked.back(), "Alpha");
    answerAll();
    ASSERT_NE(find("Alpha"), nullptr);
    EXPECT_EQ(find("Alpha")->reachability, Reach::live);
}

TEST_F(FleetMonitorTest, APeerRenamedByACollisionStillTurnsStale) {
    // The service name and the name in the snapshot differ here. The failed fetch is reported for
    // "beta #2", so the member has to be found by its host, since a search for its name would miss
    // it.
    startAndList(own, {"beta #2"});
    settle();
    answers["beta #2"] = snap("B", "beta");
    answerAll();
    ASSERT_NE(find("beta"), nullptr);
    EXPECT_EQ(find("beta")->host, "beta #2");
    answers.clear();
    monitor.poll();
    answerAll();
    EXPECT_EQ(find("beta")->reachability, Reach::stale);
}

TEST_F(FleetMonitorTest, AGoneEndpointThatOnceAnsweredForAPeerDoesNotTurnItStale) {
    // "old" once reached beta (a name beta had before, or a peer that answered with beta's identity);
    // it is never removed, and now fails every poll, after beta's own answer.
    startAndList(own, {"old"});
    settle();
    answers["old"] = snap("B", "beta");
    answerAll();
    ASSERT_EQ(find("beta")->reachability, Reach::live);
    // From here on "old" fails every time. "beta" answers with the same id B, so it takes over as
    // the endpoint through which that member is reached.
    answers.clear();
    answers["beta"] = snap("B", "beta");
    startAndList(own, {"beta"});
    settle();
    answerAll();
    for (int round = 0; round < 3; ++round) {
        clock->advance(5);
        answers["beta"] = snap("B", "beta");
        monitor.poll();
        // Beta's answer is moved to the front, so the failure of "old" arrives last in the round.
        // This is the harder order: a failure applied to the wrong member would undo the success
        // just recorded.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto& a, const auto& b) { return a.first == "beta" && b.first != "beta"; });
        answerAll();
        ASSERT_NE(find("beta"), nullptr);
        EXPECT_EQ(find("beta")->reachability, Reach::live) << "round " << round;
    }
    // The endpoint that reaches it now still turns it stale when it stops answering.
    answers.clear();
    monitor.poll();
    answerAll();
    EXPECT_EQ(find("beta")->reachability, Reach::stale);
}

TEST_F(FleetMonitorTest, ADiscoveredPeerWhosePollsFailStaysDiscoveredAndIsPrunedWhenNotListedAgain) {
    startAndList(own, {"N"});
    settle();
    answerAll();
    ASSERT_EQ(monitor.members().size(), 1);
    EXPECT_EQ(monitor.members().front().reachability, Reach::discovered);
    // A peer that never answered has no answer to count from, and its failed polls do not turn it
    // stale. It still goes after 600 s without being listed again, and a new listing brings it
    // back as discovered.
    clock->advance(600);
    monitor.poll();
    answerAll();
    EXPECT_TRUE(monitor.members().isEmpty());
    browser->list(own, {FakeServiceBrowser::service("N", own)});
    ASSERT_EQ(monitor.members().size(), 1);
    EXPECT_EQ(monitor.members().front().reachability, Reach::discovered);
}

TEST_F(FleetMonitorTest, ASnapshotOlderThan30sIsPublishedStaleSinceItsCaptureWhileKnownStaysLive) {
    startAndList(own, {"N"});
    settle();
    FleetSnapshot s = snap("M1", "Alpha");
    // The capture is put at exactly 30 s ago, which still counts as live. One more second makes it
    // 31 and stale.
    const QDateTime captured = s.capturedAt.addSecs(-30);
    s.capturedAt = captured;
    answers["N"] = s;
    answerAll();
    EXPECT_EQ(find("Alpha")->reachability, Reach::live) << "exactly 30 s is live";
    clock->advance(1);
    // An empty list of another type is enough to publish the members again. Age is judged at that
    // moment, with no poll involved, and `staleSince` is the capture time, not the time the age
    // was noticed.
    browser->list(ssh, {});  // any publication
    EXPECT_EQ(find("Alpha")->reachability, Reach::stale);
    EXPECT_EQ(find("Alpha")->staleSince, captured);
    // The next answer with a fresh capture makes it live again: known kept it live all along.
    answers["N"] = snap("M1", "Alpha");
    monitor.poll();
    answerAll();
    EXPECT_EQ(find("Alpha")->reachability, Reach::live);
}

TEST_F(FleetMonitorTest, LiveMembersComeFirstThenNamesInLowerCaseCodePointOrder) {
    // Only "zed" is listed under the fleet type and answers, so it is the one live member. It
    // leads the list although its name would sort last.
    startAndList(own, {"zed"});
    browser->list(ssh, {FakeServiceBrowser::service("beta", ssh), FakeServiceBrowser::service("Alpha", ssh),
                        FakeServiceBrowser::service("_x", ssh)});
    settle();
    answers["zed"] = snap("Z", "Zed");
    answerAll();
    QStringList names;
    for (const FleetMember& m : monitor.members()) names.append(m.name);
    // "_" (0x5F) sorts before the lower-case letters and after the upper-case ones.
    EXPECT_EQ(names, QStringList({"Zed", "_x", "Alpha", "beta"}));
}

TEST_F(FleetMonitorTest, TotalsAverageTheLiveMembersAndSaturate) {
    // With no live members the average is 0 rather than a division by zero.
    EXPECT_EQ(monitor.averageCPU(), 0);
    EXPECT_EQ(monitor.pooledMemoryUsed(), 0u);
    EXPECT_EQ(monitor.pooledMemoryTotal(), 0u);
    constexpr quint64 top = std::numeric_limits<quint64>::max();
    startAndList(own, {"a", "b", "c"});
    settle();
    // Plain addition would wrap: (top - 1) + 5 comes out as 3, and 100 + top as 99. Both sums have
    // to stop at the largest value instead. The average is (20 + 40) / 2 = 30, as "c" is not live
    // and does not count.
    answers["a"] = snap("A", "a", 20, top - 1, 100);
    answers["b"] = snap("B", "b", 40, 5, top);
    answerAll();  // "c" fails and stays discovered
    EXPECT_EQ(monitor.liveMembers().size(), 2);
    EXPECT_DOUBLE_EQ(monitor.averageCPU(), 30);
    EXPECT_EQ(monitor.pooledMemoryUsed(), top);
    EXPECT_EQ(monitor.pooledMemoryTotal(), top);
}

TEST_F(FleetMonitorTest, StopKeepsEverythingAndStartPollsEarlierEndpointsAtOnce) {
    startAndList(own, {"N"});
    settle();
    answers["N"] = snap("M1", "Alpha");
    answerAll();
    browser->fail(ssh, "Daemon not running");
    EXPECT_EQ(monitor.lastError(), QString("DNS-SD browse failed: Daemon not running"));

    monitor.stop();
    EXPECT_FALSE(monitor.isBrowsing());
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(browser->liveCount(), 0);
    EXPECT_EQ(monitor.members().size(), 1);
    // 700 s is past the 600 s limit, so a monitor that still aged its members while stopped would
    // lose this one.
    clock->advance(700);
    settle();
    EXPECT_EQ(monitor.members().size(), 1) << "nothing ages or is pruned while stopped";

    asked.clear();
    monitor.start(QStringLiteral("tok2"), 5);
    EXPECT_EQ(monitor.lastError(), QString("DNS-SD browse failed: Daemon not running"));
    settle();
    // The restart was followed by no new listing, so "N" comes from the endpoints kept across the
    // stop, and it is asked with the new token.
    EXPECT_EQ(asked, QStringList({"N"}));
    EXPECT_EQ(tokens.back(), "tok2");
    // A browse that delivers again means the daemon is back: the failure text goes.
    browser->list(ssh, {});
    EXPECT_FALSE(monitor.lastError().has_value());
}

TEST_F(FleetMonitorTest, AnEmptyTokenFetchesAndPublishesNothing) {
    monitor.start(QString(), 5);
    browser->list(own, {FakeServiceBrowser::service("N", own)});
    // After 600 s a poll with a token would prune the unanswered peer. Here it stays, which shows
    // that the poll ended before it touched the members.
    clock->advance(600);
    monitor.poll();
    settle();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(monitor.members().size(), 1) << "a poll with no token publishes nothing";
}

TEST_F(FleetMonitorTest, TablesAndFetchesStayWithinTheirCaps) {
    monitor.start(QStringLiteral("tok"), 5);
    QList<BrowsedService> set;
    for (int i = 0; i < 70; ++i) {
        // Listed one after the other: the first six are the least recently listed.
        browser->list(own, {FakeServiceBrowser::service(QString("p%1").arg(i), own)});
        clock->advance(1);
    }
    // 70 services were listed and 64 endpoints remain, so "p0" to "p5" gave way to later ones.
    // "p0" is therefore never asked.
    EXPECT_EQ(monitor.endpointCount(), FleetMonitor::endpointLimit);
    settle();
    EXPECT_EQ(pending.size(), FleetMonitor::fetchesAtOnce);
    EXPECT_FALSE(asked.contains("p0"));
    // A second poll while all are in flight or queued asks nobody twice.
    monitor.poll();
    EXPECT_EQ(asked.size(), FleetMonitor::fetchesAtOnce);
    // No answers are stored, so each of these fetches fails, and a failure frees its slot just as
    // a success would. Equal counts for the list and for the set made from it show that each
    // endpoint was asked exactly once.
    answerAll();  // each answer frees a slot for the queued rest
    EXPECT_EQ(asked.size(), FleetMonitor::endpointLimit);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()).size(), FleetMonitor::endpointLimit);

    for (int i = 0; i < 300; ++i) {
        browser->list(ssh, {FakeServiceBrowser::service(QString("s%1").arg(i), ssh)});
        // Half a second per step gives each listing its own time, so it is clear which is oldest.
        // All 300 take 150 s, well under the 600 s limit, which leaves the cap as the reason that
        // "s0" is gone.
        clock->advance(0.5);
    }
    EXPECT_EQ(monitor.knownCount(), FleetMonitor::knownLimit);
    EXPECT_NE(find("s299"), nullptr);
    EXPECT_EQ(find("s0"), nullptr);
}

} // namespace
