/*
 * Drives a NetworkMonitor through whole refreshes, with a scripted socket source and a hand-moved
 * clock plugged in through scoped ports. A test sets the next sample or error, calls refresh or
 * start, and lets the event loop run until isLoading falls, since the result arrives later than
 * the call; then it reads the rows, rates, histories and error. Holding the source keeps a call
 * open, which is how overlap, time-out and a stop in mid-refresh are reached. One test puts the
 * real Linux reader over an empty root instead, and the last checks the plain conversion of a
 * sample to rows.
 */
#include "network/NetworkMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSocketSampleSource.h"
#include "platform/linux/SockDiagSocketSampleSource.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova;
using network::NetworkMonitor;
using platform::SocketSample;

namespace {

// One process with one TCP socket, its counters at `in` / `out`.
SocketSample sampleWith(quint64 in, quint64 out) {
    SocketSample s;
    // The process line carries the same counters as its one socket, so a test can expect equal
    // rates from both. The three empty optionals leave those fields to be filled from the socket.
    s.processes.push_back({"curl.77", "curl", 77, in, out, std::nullopt, std::nullopt, std::nullopt});
    SocketSample::Socket sock;
    sock.key = "77|tcp4 10.0.0.2:40000<->10.0.0.9:443#4097";
    sock.pid = 77;
    sock.processName = "curl";
    sock.proto = SocketSample::Protocol::tcp;
    sock.local = {"10.0.0.2", 40000};
    sock.remote = {"10.0.0.9", 443};
    sock.interfaceName = "eth0";
    sock.state = SocketSample::State::established;
    sock.bytesIn = in;
    sock.bytesOut = out;
    sock.retransmittedBytes = 0;
    sock.roundTripMillis = 0.4;
    sock.congestionAlgorithm = "cubic";
    s.sockets.push_back(sock);
    return s;
}

// Member order matters: the ports are set up before the monitor is built and, as members die in
// reverse, are still there while it is destroyed.
struct Fixture {
    std::shared_ptr<platform::fake::FakeSocketSampleSource> source =
        std::make_shared<platform::fake::FakeSocketSampleSource>();
    std::shared_ptr<platform::fake::FakeClock> clock = std::make_shared<platform::fake::FakeClock>();
    platform::ScopedPort<platform::SocketSampleSource> sourcePort{source};
    platform::ScopedPort<platform::Clock> clockPort{clock};
    NetworkMonitor monitor;

    ~Fixture() {
        // A call still held would outlive the test's source otherwise.
        source->release();
        (void)QTest::qWaitFor([this] { return !monitor.isLoading(); }, 5000);
    }

    // The wait has to run the event loop, or a finished refresh could not be delivered to this
    // thread. False means the monitor was still loading after 10 seconds.
    bool settle() {
        return QTest::qWaitFor([this] { return !monitor.isLoading(); }, 10000);
    }
    // True says the refresh ended, not that it worked: a failed one also ends the loading, so
    // tests look at lastError for the outcome.
    bool refreshOnce() {
        monitor.refresh();
        return settle();
    }
};

} // namespace

TEST(NetworkMonitor, StartPublishesAndAnOverlappingTickIsDropped) {
    Fixture f;
    f.source->next = sampleWith(5000, 1000);
    // The hold must be set before start, which begins a refresh at once; without it the first call
    // might be over before the second refresh arrives.
    f.source->setHold(true);
    f.monitor.start(60);
    EXPECT_TRUE(f.monitor.isRunning());
    EXPECT_EQ(f.monitor.interval(), 60);
    EXPECT_TRUE(f.monitor.isLoading());

    // Attached while the first call is still held, so the one publication counted below is that
    // call's own.
    QSignalSpy published(&f.monitor, &NetworkMonitor::sampleChanged);
    f.monitor.refresh(); // arrives while the first one runs
    f.source->release();
    ASSERT_TRUE(f.settle());
    // One call and one publication for two requests: the overlapping refresh was neither run nor
    // queued for later.
    EXPECT_EQ(f.source->calls(), 1);
    EXPECT_EQ(published.size(), 1);

    ASSERT_EQ(f.monitor.processes().size(), 1);
    const core::NetworkProcess& p = f.monitor.processes()[0];
    EXPECT_EQ(p.id, "curl.77");
    EXPECT_EQ(p.totalIn, 5000u);
    // The count, the interface and the round trip come from the socket; the process line itself
    // has none of them.
    EXPECT_EQ(p.connectionCount, 1);
    EXPECT_EQ(p.interfaceNames, QStringList{"eth0"});
    EXPECT_EQ(p.bestRoundTripMillis, 0.4);
    ASSERT_EQ(f.monitor.connections().size(), 1);
    const network::NetworkConnection& c = f.monitor.connections()[0];
    EXPECT_EQ(c.id, "77|tcp4 10.0.0.2:40000<->10.0.0.9:443#4097");
    EXPECT_EQ(c.proto, network::ConnectionProtocol::tcp);
    EXPECT_EQ(c.state, network::TCPState::established);
    EXPECT_EQ(f.monitor.establishedCount(), 1);
    EXPECT_EQ(f.monitor.listeningCount(), 0);
    // A first sample has nothing to be compared with, so its rate is 0, but it still takes a place
    // in the history.
    EXPECT_EQ(f.monitor.rateInHistory(), QList<double>{0.0});
    EXPECT_FALSE(f.monitor.lastError());

    f.monitor.stop();
    EXPECT_FALSE(f.monitor.isRunning());
    EXPECT_TRUE(f.monitor.previous().isEmpty());
}

TEST(NetworkMonitor, RatesUseTheMonotonicClockAndHistoriesKeepSixty) {
    Fixture f;
    // 61 refreshes, one more than the history holds, so that the oldest entry has to go.
    for (int i = 0; i <= 60; ++i) {
        f.source->next = sampleWith(1000 * static_cast<quint64>(i), 500 * static_cast<quint64>(i));
        ASSERT_TRUE(f.refreshOnce()) << i;
        f.clock->advance(2);
        f.clock->setNow(f.clock->now().addDays(-1)); // a wall-clock step changes nothing
    }
    // Each step adds 1,000 bytes in and 500 out over 2 seconds, hence 500 and 250. If the wall
    // clock were used, the time between samples would be negative.
    EXPECT_EQ(f.monitor.totalRateIn(), 500);
    EXPECT_EQ(f.monitor.totalRateOut(), 250);
    ASSERT_EQ(f.monitor.rateInHistory().size(), 60);
    ASSERT_EQ(f.monitor.rateOutHistory().size(), 60);
    // The first sample's 0 was dropped.
    EXPECT_EQ(f.monitor.rateInHistory().first(), 500);
    EXPECT_EQ(f.monitor.connections()[0].rateOut, 250);
}

TEST(NetworkMonitor, AFailureKeepsEverythingAndTheNextGoodRefreshClearsIt) {
    Fixture f;
    f.source->next = sampleWith(100, 100);
    ASSERT_TRUE(f.refreshOnce());
    f.clock->advance(1);
    f.source->next = sampleWith(300, 100);
    ASSERT_TRUE(f.refreshOnce());
    // Copies, not references, so that they still show the state before the failure when compared
    // after it.
    const auto processes = f.monitor.processes();
    const auto history = f.monitor.rateInHistory();
    const auto previousKeys = f.monitor.previous().keys();

    // A non-empty error makes the fake source fail; the sample left in next is not delivered.
    f.source->error = "Socket statistics are unavailable: Operation not permitted";
    f.clock->advance(1);
    ASSERT_TRUE(f.refreshOnce());
    EXPECT_EQ(f.monitor.lastError(), "Socket statistics are unavailable: Operation not permitted");
    EXPECT_EQ(f.monitor.lastErrorVariant().toString(), *f.monitor.lastError());
    EXPECT_EQ(f.monitor.processes()[0].rateIn, processes[0].rateIn);
    EXPECT_EQ(f.monitor.connections().size(), 1);
    // Still (300 - 100) bytes over 1 second, the rate of the last good sample.
    EXPECT_EQ(f.monitor.totalRateIn(), 200);
    EXPECT_EQ(f.monitor.rateInHistory(), history);
    // The old counters have to survive a failure, because the next good sample is measured against
    // them.
    EXPECT_EQ(f.monitor.previous().keys(), previousKeys);

    f.source->error.clear();
    f.clock->advance(1);
    f.source->next = sampleWith(500, 100);
    ASSERT_TRUE(f.refreshOnce());
    EXPECT_FALSE(f.monitor.lastError());
    EXPECT_FALSE(f.monitor.lastErrorVariant().isValid());
    // 0, 200 and 100: the failed refresh added no entry.
    EXPECT_EQ(f.monitor.rateInHistory().size(), 3);
    EXPECT_EQ(f.monitor.totalRateIn(), 100); // 200 bytes over the 2 s since the last good sample
}

TEST(NetworkMonitor, WhenTheSystemGivesNoSocketsTheReadersErrorIsTheLastError) {
    // A root without /proc and sock_diag off: every source of the Linux reader fails.
    QTemporaryDir empty;
    platform::ScopedPort<platform::SocketSampleSource> none(
        std::make_shared<platform::linux_::SockDiagSocketSampleSource>(empty.path(), false));
    // Built after the port is replaced. There is no Fixture here, as it would bring in the fake
    // source.
    NetworkMonitor monitor;
    monitor.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isLoading(); }, 10000));
    ASSERT_TRUE(monitor.lastError());
    // Just the prefix is compared; what follows is the reader's own reason.
    EXPECT_TRUE(monitor.lastError()->startsWith("Socket statistics are unavailable: ")) << monitor.lastError()->toStdString();
    // Failing before any good sample leaves the history empty, not holding a 0.
    EXPECT_TRUE(monitor.rateInHistory().isEmpty());
}

TEST(NetworkMonitor, ASourceThatNeverReturnsEndsInATimeOut) {
    Fixture f;
    // The deadline passes in real time, as nothing here moves the fake clock; 200 ms keeps the
    // test short and shows up as "0.2 s" in the message.
    f.monitor.setDeadline(std::chrono::milliseconds(200));
    f.source->next = sampleWith(100, 100);
    f.source->setHold(true);
    f.monitor.refresh();
    // Loading ends although the source is still held: the monitor gives up waiting without the
    // call having returned.
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.monitor.lastError(), "Socket sampling timed out after 0.2 s.");
    EXPECT_TRUE(f.monitor.processes().isEmpty());

    // The source is still stuck: the next refresh does not pile a second call on it.
    ASSERT_TRUE(f.refreshOnce());
    EXPECT_EQ(f.source->calls(), 1);
    EXPECT_TRUE(f.monitor.lastError()->contains("still waiting"));

    // When the late answer comes it is dropped; the refresh after it samples again.
    f.source->release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The moment the stuck call gets out is not known, so refreshes repeat until one
            // succeeds. Those that come too early end in an error and do not reach the source,
            // which is why the count below is exactly 2.
            f.refreshOnce();
            return !f.monitor.lastError();
        },
        5000));
    EXPECT_EQ(f.source->calls(), 2);
    EXPECT_EQ(f.monitor.processes().size(), 1);
    EXPECT_FALSE(f.monitor.lastError());
    // One entry, from the second call; the late answer left none.
    EXPECT_EQ(f.monitor.rateInHistory().size(), 1);
}

TEST(NetworkMonitor, StopEmptiesTheCountersSoTheNextStartBeginsAtZero) {
    Fixture f;
    f.source->next = sampleWith(100, 100);
    f.monitor.start(60);
    ASSERT_TRUE(f.settle());
    // One entry for the process and one for its socket.
    EXPECT_EQ(f.monitor.previous().size(), 2);

    // A refresh running when stop is called completes and stores its counters.
    f.clock->advance(1);
    f.source->next = sampleWith(1100, 100);
    // Held so that stop surely comes while the refresh is running.
    f.source->setHold(true);
    f.monitor.refresh();
    f.monitor.stop();
    // Empty at once, without waiting for the running refresh.
    EXPECT_TRUE(f.monitor.previous().isEmpty());
    f.source->release();
    ASSERT_TRUE(f.settle());
    // Against the first sample this would be 1,000 bytes over 1 second.
    EXPECT_EQ(f.monitor.totalRateIn(), 0); // reduced against the emptied counters
    EXPECT_EQ(f.monitor.previous().size(), 2);

    f.clock->advance(1);
    f.source->next = sampleWith(5100, 100);
    f.monitor.start(60);
    ASSERT_TRUE(f.settle());
    // The late refresh had stored 1,100, which would give 4,000 here. The 0 shows that start drops
    // old counters too, so clearing them in stop alone would not be enough.
    EXPECT_EQ(f.monitor.totalRateIn(), 0);
    // Three samples, three zeros: stop and start empty the counters but keep the history.
    EXPECT_EQ(f.monitor.rateInHistory(), (QList<double>{0.0, 0.0, 0.0}));
    f.monitor.stop();
}

TEST(NetworkMonitor, SampleRowsKeepEveryField) {
    SocketSample s = sampleWith(1, 2);
    // Values that differ from those of sampleWith, so a field that is not carried over shows. The
    // mix need not be a real socket, since each field is converted by itself.
    s.sockets[0].isIPv6 = true;
    s.sockets[0].state = SocketSample::State::closeWait;
    s.sockets[0].proto = SocketSample::Protocol::icmp;
    s.sockets[0].outOfOrderBytes = 9;
    const auto rows = NetworkMonitor::rowsFromSample(s);
    ASSERT_EQ(rows.connections.size(), 1);
    const auto& c = rows.connections[0];
    EXPECT_EQ(c.key, s.sockets[0].key);
    EXPECT_TRUE(c.isIPv6);
    // The sample and the monitor have separate enums for state and protocol, so these are
    // translated, not copied.
    EXPECT_EQ(c.state, network::TCPState::closeWait);
    EXPECT_EQ(c.proto, network::ConnectionProtocol::icmp);
    EXPECT_EQ(c.local, (network::Endpoint{"10.0.0.2", 40000}));
    EXPECT_EQ(c.outOfOrderBytes, 9u);
    EXPECT_EQ(c.congestionAlgorithm, "cubic");
    // Compares the whole row; the three empty braces are optionals that must stay unset and not
    // become 0.
    EXPECT_EQ(rows.processes[0], (network::NettopParser::ProcessRow{"curl.77", "curl", 77, 1, 2, {}, {}, {}}));
}
