// DNS-SD for real, inside the network namespace that with-netns.sh makes: this process and a peer process
// advertise, find and poll each other through a private avahi-daemon, which the test starts and stops.
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "fleet/PeerClient.h"
#include "platform/Port.h"
#include "platform/fake/FakeHostInfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetMember;
using kestrova::fleet::FleetMonitor;
using kestrova::fleet::FleetSnapshot;
using kestrova::fleet::PeerClient;
using kestrova::platform::HostInfo;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeHostInfo;

namespace {

const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");

bool waitFor(const std::function<bool()>& done, int millis) {
    QDeadlineTimer deadline(millis);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

FleetBroadcaster::SnapshotProvider provider(const QString& name) {
    return [name] {
        FleetSnapshot s;
        s.machineID = name + QStringLiteral("-id");
        s.name = name;
        s.cpuPercent = 12;
        s.capturedAt = QDateTime::currentDateTimeUtc();
        return s;
    };
}

const FleetMember* memberNamed(const FleetMonitor& monitor, const QString& name) {
    for (const FleetMember& m : monitor.members())
        if (m.name == name) return &m;
    return nullptr;
}

// The private daemon: its pid file in a mount namespace of its own, so it cannot meet a host's daemon.
class Avahi {
public:
    void start() {
        const QString conf = qEnvironmentVariable("KESTROVA_TEST_AVAHI_CONF");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("unshare", {"-m", "sh", "-c",
                                   "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && exec "
                                   "avahi-daemon -f '" + conf + "' --no-drop-root --no-chroot --no-rlimits"});
        ASSERT_TRUE(process_.waitForStarted());
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    ~Avahi() { stop(); }

private:
    QProcess process_;
};

class Child {
public:
    void start(const QString& program, const QStringList& args) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, args);
        ASSERT_TRUE(process_.waitForStarted());
    }
    bool said(const QByteArray& line) {
        output_ += process_.readAllStandardOutput();
        return output_.contains(line);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }
    ~Child() { stop(); }

private:
    QProcess process_;
    QByteArray output_;
};

TEST(FleetDnsSd, DiscoveryWaitsForTheDaemonThenPeersFindAndPollEachOther) {
    auto host = std::make_shared<FakeHostInfo>();
    host->name = QStringLiteral("alpha");
    ScopedPort<HostInfo> hostPort{host};

    // No daemon yet: the server answers at its port and browsing shows why discovery is missing.
    FleetBroadcaster server;
    server.start(0, token, provider("alpha"));
    ASSERT_TRUE(server.isBroadcasting());
    FleetMonitor monitor;
    monitor.start(token, 5);
    ASSERT_TRUE(waitFor([&] { return monitor.lastError().has_value(); }, 3000));
    EXPECT_EQ(*monitor.lastError(), "DNS-SD browse failed: Daemon not running");
    std::optional<std::optional<FleetSnapshot>> fetched;
    PeerClient::fetch(QHostAddress::LocalHost, static_cast<quint16>(server.boundPort()), token, &monitor,
                      [&](std::optional<FleetSnapshot> s) { fetched = s; });
    ASSERT_TRUE(waitFor([&] { return fetched.has_value(); }, 4000));
    ASSERT_TRUE(fetched->has_value());
    EXPECT_EQ((*fetched)->name, "alpha");

    // The daemon starts: the client takes it up, the browses deliver and the text clears.
    Avahi avahi;
    avahi.start();
    ASSERT_TRUE(waitFor([&] { return !monitor.lastError().has_value(); }, 10000)) << "discovery did not recover";

    // A second instance with the same token: each finds and polls the other.
    Child peer;
    peer.start(QCoreApplication::applicationFilePath(), {"--peer", "beta", token});
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] {
        const FleetMember* m = memberNamed(monitor, "beta");
        return m && m->reachability == FleetMember::Reachability::live;
    }, 12000)) << "the peer was not polled";
    EXPECT_EQ(memberNamed(monitor, "beta")->machineID, "beta-id");
    EXPECT_TRUE(waitFor([&] { return peer.said("LIVE alpha"); }, 12000)) << "the peer did not poll this instance";
    std::printf("peers live after %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(memberNamed(monitor, "alpha"), nullptr) << "this instance's own service is not a member";

    // A plain service published by the daemon's own tool appears as discovered.
    Child ssh;
    ssh.start("avahi-publish", {"-s", "gamma", "_ssh._tcp", "22"});
    ASSERT_TRUE(waitFor([&] { return memberNamed(monitor, "gamma") != nullptr; }, 8000));
    EXPECT_EQ(memberNamed(monitor, "gamma")->reachability, FleetMember::Reachability::discovered);
    EXPECT_EQ(memberNamed(monitor, "gamma")->services, QStringList({"SSH"}));

    // A killed instance turns stale at the next poll.
    peer.stop();
    EXPECT_TRUE(waitFor([&] {
        const FleetMember* m = memberNamed(monitor, "beta");
        return m && m->reachability == FleetMember::Reachability::stale;
    }, 12000));

    ssh.stop();
    monitor.stop();
    server.stop();
    avahi.stop();
}

// The second instance: serves under its own name and says when it has polled another one live.
int runPeer(const QString& name, const QString& peerToken) {
    auto host = std::make_shared<FakeHostInfo>();
    host->name = name;
    ScopedPort<HostInfo> hostPort{host};
    FleetBroadcaster server;
    server.start(0, peerToken, provider(name));
    FleetMonitor monitor;
    QObject::connect(&monitor, &FleetMonitor::membersChanged, [&monitor] {
        for (const FleetMember& m : monitor.members())
            if (m.reachability == FleetMember::Reachability::live) {
                std::printf("LIVE %s\n", qPrintable(m.name));
                std::fflush(stdout);
            }
    });
    monitor.start(peerToken, 5);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--peer") return runPeer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
