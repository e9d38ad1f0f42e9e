// The fleet server under a sustained flood from other processes, as a network would bring it: the server
// runs on this process's main thread (as in the program), a paired peer client polls it once a second from
// a thread of its own (another computer, with its 3 s budget), and fleet_flood_attacker processes hold
// silent connections from many loopback addresses, opening each again as soon as the server closes it.
//
//   fleet_flood_bench [--seconds S] [--after A] [--counts N,N...] [--processes P]
//
// For each count N (default 500 and 2000): 5 s of quiet (what the machine alone does to the figures), a
// flood of S seconds (default 60), then A seconds (default 60) of quiet. Prints per flood: the peer's polls
// answered and their p50/p99/max, the main thread's longest stall (the largest gap between ticks of a 5 ms
// timer), the process's CPU time, and resident memory at the flood's start, at its end and A seconds after.
#include "BenchFleet.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/PeerClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/time.h>
#include <vector>

using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetSnapshot;
using kestrova::fleet::PeerClient;

namespace {

const QString& token = kestrova::bench::fleetToken;
constexpr int connectionsPerAddress = 4;

kestrova::fleet::FleetSnapshot record() { return kestrova::bench::smallFleetRecord(); }

double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The paired peer: one fetch a second on its own thread, each timed from its start to its answer.
class Peer : public QObject {
public:
    explicit Peer(quint16 port) : port_(port) {
        timer_.setParent(this); // moves to the peer's thread with it
        timer_.setInterval(1000);
        connect(&timer_, &QTimer::timeout, this, &Peer::poll);
    }
    void begin() { timer_.start(); }
    void end() { timer_.stop(); }
    // Ends the current tally: no new polls, and the running ones get their whole budget to come back,
    // so every poll counts in the tally of the phase it was asked in.
    Peer* pauseFromOutside() {
        QMetaObject::invokeMethod(this, [this] { end(); }, Qt::BlockingQueuedConnection);
        return this;
    }
    void resumeFromOutside() { QMetaObject::invokeMethod(this, [this] { begin(); }); }

    struct Tally {
        int asked = 0;
        int answered = 0;
        std::vector<qint64> tookMs; // answered ones only
    };
    Tally take() {
        std::lock_guard guard(lock_);
        Tally t = std::move(tally_);
        tally_ = {};
        return t;
    }

private:
    void poll() {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        {
            std::lock_guard guard(lock_);
            ++tally_.asked;
        }
        PeerClient::fetch(QHostAddress::LocalHost, port_, token, this,
                          [this, clock](std::optional<FleetSnapshot> snapshot) {
                              std::lock_guard guard(lock_);
                              if (!snapshot) return;
                              ++tally_.answered;
                              tally_.tookMs.push_back(clock->elapsed());
                          });
    }

    quint16 port_;
    QTimer timer_;
    std::mutex lock_;
    Tally tally_;
};

// The main thread's longest silence: the largest gap between ticks of a short timer.
class StallMeter : public QObject {
public:
    StallMeter() {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
        clock_.start();
        timer_.start();
    }
    qint64 takeLongest() {
        const qint64 longest = longest_;
        longest_ = 0;
        return longest;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

qint64 percentile(std::vector<qint64> values, double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Waits out the peer's polls in flight and hands over the tally of the phase that ends.
Peer::Tally endPhase(Peer& peer) {
    peer.pauseFromOutside();
    wait(PeerClient::deadlineMillis + 500);
    Peer::Tally tally = peer.take();
    peer.resumeFromOutside();
    return tally;
}

void flood(quint16 port, int connections, int processes, int seconds, int afterSeconds, Peer& peer,
           StallMeter& stalls, int round) {
    const int addresses = std::max(1, connections / connectionsPerAddress);
    // A quiet phase first: what the machine alone does to the figures.
    (void)endPhase(peer);
    (void)stalls.takeLongest();
    wait(5000);
    const Peer::Tally quiet = endPhase(peer);
    const qint64 stallQuiet = stalls.takeLongest();
    const double rssStart = residentMiB();
    const double cpuStart = cpuSeconds();
    std::vector<std::unique_ptr<QProcess>> attackers;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/fleet_flood_attacker");
    int given = 0, givenAddresses = 0;
    for (int p = 0; p < processes; ++p) {
        const int share = (connections - given) / (processes - p);
        const int shareAddresses = std::max(1, (addresses - givenAddresses) / (processes - p));
        // Each process its own block of sources: 127.(20 + round).(p).1 onwards, 256 per third octet.
        const int firstOctet3 = p * 16;
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, {QString::number(port), QString::number(share), QString::number(seconds),
                                 QStringLiteral("127.%1.%2.1").arg(20 + round).arg(firstOctet3),
                                 QString::number(shareAddresses)});
        attackers.push_back(std::move(process));
        given += share;
        givenAddresses += shareAddresses;
    }
    wait(seconds * 1000);
    QString attackerLines;
    for (auto& process : attackers) {
        if (!process->waitForFinished(10000)) process->kill();
        attackerLines += QString::fromUtf8(process->readAllStandardOutput()).trimmed() + QStringLiteral("; ");
    }
    const qint64 stallDuring = stalls.takeLongest();
    const double cpuDuring = cpuSeconds() - cpuStart;
    const double rssEnd = residentMiB();
    const Peer::Tally during = endPhase(peer);
    wait(std::max(0, afterSeconds * 1000 - PeerClient::deadlineMillis - 500));
    const Peer::Tally after = endPhase(peer);
    const qint64 stallAfter = stalls.takeLongest();
    const double rssAfter = residentMiB();

    std::printf("flood %d silent connections from %d addresses in %d processes for %d s\n", connections,
                addresses, processes, seconds);
    std::printf("  peer polls answered %d/%d, p50 %lld ms, p99 %lld ms, max %lld ms\n", during.answered,
                during.asked, static_cast<long long>(percentile(during.tookMs, 0.5)),
                static_cast<long long>(percentile(during.tookMs, 0.99)),
                static_cast<long long>(percentile(during.tookMs, 1.0)));
    std::printf("  main-thread stall max %lld ms (during), %lld ms (after); quiet 5 s before: %lld ms, peer p99 %lld ms\n",
                static_cast<long long>(stallDuring), static_cast<long long>(stallAfter),
                static_cast<long long>(stallQuiet), static_cast<long long>(percentile(quiet.tookMs, 0.99)));
    std::printf("  process CPU during the flood %.1f s\n", cpuDuring);
    std::printf("  resident memory %.1f MiB at start, %.1f MiB at the flood's end, %.1f MiB %d s after (%+.1f)\n",
                rssStart, rssEnd, rssAfter, afterSeconds, rssAfter - rssStart);
    std::printf("  after the flood: peer polls answered %d/%d, p99 %lld ms\n", after.answered, after.asked,
                static_cast<long long>(percentile(after.tookMs, 0.99)));
    std::printf("  attackers: %s\n", qPrintable(attackerLines));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60, after = 60, processes = 4;
    std::vector<int> counts{500, 2000};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds")) seconds = std::clamp(args[i + 1].toInt(), 1, 300);
        else if (args[i] == QLatin1String("--after")) after = std::clamp(args[i + 1].toInt(), 0, 300);
        else if (args[i] == QLatin1String("--processes")) processes = std::clamp(args[i + 1].toInt(), 1, 16);
        else if (args[i] == QLatin1String("--counts")) {
            counts.clear();
            for (const QString& n : args[i + 1].split(u','))
                counts.push_back(std::clamp(n.toInt(), 1, 4000));
        }
    }
    // As many descriptors as the system allows, so the flood meets the server's limits, not the process's.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    FleetBroadcaster server;
    server.start(0, token, record);
    if (!server.isBroadcasting()) {
        std::fprintf(stderr, "the fleet server did not start: %s\n", qPrintable(server.lastError()));
        return 1;
    }
    const auto port = static_cast<quint16>(server.boundPort());
    StallMeter stalls;
    QThread peerThread;
    peerThread.setObjectName(QStringLiteral("peer"));
    Peer peer(port);
    peer.moveToThread(&peerThread);
    peerThread.start();
    QMetaObject::invokeMethod(&peer, [&peer] { peer.begin(); });
    wait(5000); // the peer's first polls, so the baseline holds what one exchange sets up

    int round = 0;
    for (const int count : counts) flood(port, count, processes, seconds, after, peer, stalls, round++);

    QMetaObject::invokeMethod(&peer, [&peer] { peer.end(); }, Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    return 0;
}
