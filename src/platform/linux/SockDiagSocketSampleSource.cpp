/*
 * Turns one snapshot of the kernel's sockets into the rows a socket monitor shows. sample() holds
 * the mutex, opens the reader on the first call, takes a snapshot and passes it to toSample(),
 * which fills the process rows and then the socket rows in the snapshot's own order. Byte counts
 * are copied only when the snapshot says counters were reported, so a reading from /proc text
 * leaves those fields at their defaults. A failed reading gives no sample, just the reader's error
 * text.
 */
#include "platform/linux/SockDiagSocketSampleSource.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

namespace kestrova::platform {

namespace linux_ {

namespace {

SocketSample::Protocol protocolOf(SocketProtocol p) {
    switch (p) {
    case SocketProtocol::tcp: return SocketSample::Protocol::tcp;
    case SocketProtocol::udp: return SocketSample::Protocol::udp;
    case SocketProtocol::icmp: return SocketSample::Protocol::icmp;
    case SocketProtocol::raw: break;
    }
    return SocketSample::Protocol::other;
}

const char* protocolWord(SocketProtocol p) {
    switch (p) {
    case SocketProtocol::tcp: return "tcp";
    case SocketProtocol::udp: return "udp";
    case SocketProtocol::icmp: return "icmp";
    case SocketProtocol::raw: break;
    }
    return "raw";
}

// The kernel's request minisocket (TCP_NEW_SYN_RECV), which the C library's state list leaves out.
constexpr int newSynReceived = 12;

// A missing port stays missing instead of becoming 0; a present one is widened, so 65535 stays
// positive in the signed field.
SocketSample::End endOf(const std::string& host, std::optional<quint16> port) {
    return {QString::fromStdString(host), port ? std::optional<qint64>(*port) : std::nullopt};
}

// An end as the per-process listing prints it: IPv6 text holds colons, so its port follows a ".".
QString endText(const SocketSample::End& end, bool isIPv6) {
    // Port 22 on every IPv4 address reads "*:22", on every IPv6 address "*.22"; an end with no
    // port gives "*:*" or "*.*".
    return end.host + QLatin1Char(isIPv6 ? '.' : ':') +
           (end.port ? QString::number(*end.port) : QStringLiteral("*"));
}

// A process named sshd with pid 812 gives "sshd.812". Owners without a process share pid 0, so
// there the name alone tells the keys apart.
QString ownerKey(const QString& name, qint32 pid) {
    return name + QLatin1Char('.') + QString::number(pid);
}

} // namespace

SockDiagSocketSampleSource::SockDiagSocketSampleSource(QString root, bool useSockDiag)
    : reader_(std::move(root), useSockDiag) {}

SockDiagSocketSampleSource::~SockDiagSocketSampleSource() {
    std::lock_guard lock(mutex_);
    if (opened_) reader_.close();
}

SocketSampleResult SockDiagSocketSampleSource::sample() {
    std::lock_guard lock(mutex_);
    if (!opened_) {
        // The destroy groups are joined before the first dump, so a socket closing right after
        // that dump is still heard of. The flag is set whatever open() achieved, which makes this
        // a single attempt.
        reader_.open();
        opened_ = true;
    }
    std::string error;
    const std::optional<SocketSnapshot> snapshot = reader_.sample(error);
    if (!snapshot) return {std::nullopt, QString::fromStdString(error)};
    return {toSample(*snapshot), {}};
}

SocketSample::State SockDiagSocketSampleSource::tcpState(int kernelState) {
    switch (kernelState) {
    case TCP_ESTABLISHED: return SocketSample::State::established;
    case TCP_SYN_SENT: return SocketSample::State::synSent;
    case TCP_SYN_RECV:
    case newSynReceived: return SocketSample::State::synReceived;
    case TCP_FIN_WAIT1:
    case TCP_FIN_WAIT2: return SocketSample::State::finWait;
    case TCP_TIME_WAIT: return SocketSample::State::timeWait;
    case TCP_CLOSE: return SocketSample::State::closed;
    case TCP_CLOSE_WAIT: return SocketSample::State::closeWait;
    case TCP_LAST_ACK: return SocketSample::State::lastAck;
    case TCP_LISTEN: return SocketSample::State::listen;
    case TCP_CLOSING: return SocketSample::State::closing;
    default: return SocketSample::State::none;
    }
}

SocketSample SockDiagSocketSampleSource::toSample(const SocketSnapshot& snapshot) {
    SocketSample out;
    out.processes.reserve(snapshot.owners.size());
    out.sockets.reserve(snapshot.sockets.size());
    for (const SocketOwner& o : snapshot.owners) {
        SocketSample::Process p;
        p.name = QString::fromStdString(o.name);
        p.pid = o.pid;
        p.key = ownerKey(p.name, o.pid);
        // Without counters a 0 would read as "no traffic", so the fields are not touched at all.
        if (snapshot.countersReported) {
            p.bytesIn = o.bytesIn;
            p.bytesOut = o.bytesOut;
            p.retransmittedBytes = o.retransmittedBytes;
        }
        out.processes.push_back(std::move(p));
    }
    for (const SocketRecord& r : snapshot.sockets) {
        SocketSample::Socket s;
        s.pid = r.ownerPid;
        s.processName = QString::fromStdString(r.ownerName);
        s.proto = protocolOf(r.protocol);
        s.isIPv6 = r.family == AF_INET6;
        s.local = endOf(r.localHost, r.localPort);
        s.remote = endOf(r.remoteHost, r.remotePort);
        if (!r.interfaceName.empty()) s.interfaceName = QString::fromStdString(r.interfaceName);
        // TCP state numbers mean nothing for the other protocols, whose records carry 0.
        s.state = r.protocol == SocketProtocol::tcp ? tcpState(r.state)
                                                    : SocketSample::State::none;
        if (snapshot.countersReported) {
            // In a counted snapshot a socket with no counts of its own, such as a UDP one, shows
            // 0, while the retransmitted bytes may stay absent.
            s.bytesIn = r.bytesIn.value_or(0);
            s.bytesOut = r.bytesOut.value_or(0);
            s.retransmittedBytes = r.retransmittedBytes;
        }
        s.roundTripMillis = r.rttMillis;
        if (!r.congestion.empty()) s.congestionAlgorithm = QString::fromStdString(r.congestion);
        // The /proc text has no cookie; the inode tells its sockets apart instead.
        const QString token = QString::fromLatin1(protocolWord(r.protocol)) + QLatin1Char(s.isIPv6 ? '6' : '4') +
                              QLatin1Char(' ') + endText(s.local, s.isIPv6) + QStringLiteral("<->") +
                              endText(s.remote, s.isIPv6);
        // A listener of pid 812 gives "812|tcp4 *:22<->*:*#9731". Two listeners sharing one port
        // have the same text up to the "#", so the number after it is what keeps their keys apart.
        s.key = QString::number(r.ownerPid) + QLatin1Char('|') + token + QLatin1Char('#') +
                QString::number(r.cookie ? r.cookie : r.inode);
        out.sockets.push_back(std::move(s));
    }
    return out;
}

} // namespace linux_

std::shared_ptr<SocketSampleSource> SocketSampleSource::makeDefault() {
    return std::make_shared<linux_::SockDiagSocketSampleSource>();
}

} // namespace kestrova::platform
