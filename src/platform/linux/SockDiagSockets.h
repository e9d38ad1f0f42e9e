#pragma once

// The machine's sockets with their owners and TCP counters: NETLINK_SOCK_DIAG dumps of TCP (with
// tcp_info and the congestion name) and UDP over IPv4 and IPv6, raw and ping sockets from /proc/net,
// and /proc/net/tcp* and udp* (without counters) where sock_diag is refused. Closed sockets' last
// counts arrive through the TCP destroy groups, so an owner's totals never fall.

#include "platform/linux/Netlink.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrova::platform::linux_ {

enum class SocketProtocol { tcp, udp, raw, icmp };

// One socket as the kernel reports it.
struct SocketRecord {
    quint64 cookie = 0; // the kernel's socket cookie (0 from the /proc text, which has none)
    quint64 inode = 0;  // 0 for a socket no file refers to any more
    int family = 0;     // AF_INET or AF_INET6
    SocketProtocol protocol = SocketProtocol::tcp;
    int state = 0; // the kernel's TCP state number; 0 for sockets without one
    std::string localHost, remoteHost; // numeric text, "*" for a wildcard
    std::optional<quint16> localPort, remotePort; // absent for port 0
    std::string interfaceName; // empty when unknown
    std::optional<quint64> bytesIn, bytesOut, retransmittedBytes;
    std::optional<double> rttMillis, rttVarianceMillis;
    std::optional<quint32> retransmits; // segments retransmitted over the socket's life
    std::string congestion;             // empty when not reported
    qint32 ownerPid = 0; // 0 for another user's socket, which /proc does not attribute
    quint64 ownerStartTime = 0; // clock ticks after boot (field 22 of /proc/PID/stat)
    std::string ownerName;      // comm, or the user name for pid 0
    quint32 uid = 0;
    bool operator==(const SocketRecord&) const = default;
};

// An owner's traffic: the live TCP sockets plus what its closed ones carried, since reading began.
struct SocketOwner {
    qint32 pid = 0;
    quint64 startTime = 0;
    std::string name;
    quint32 uid = 0;
    quint64 bytesIn = 0, bytesOut = 0;
    std::optional<quint64> retransmittedBytes;
    bool operator==(const SocketOwner&) const = default;
};

struct SocketSnapshot {
    std::vector<SocketRecord> sockets; // by owner pid ascending, then uid, then as listed
    std::vector<SocketOwner> owners;   // by pid ascending, then uid
    bool countersReported = false;     // false on the /proc text fallback
    quint64 lostDestroyEvents = 0;     // destroy messages the kernel dropped (ENOBUFS), since open
};

class SockDiagSockets {
public:
    // `root` prefixes /proc (fixture trees); `useSockDiag` false reads only the /proc text.
    explicit SockDiagSockets(QString root = QStringLiteral("/"), bool useSockDiag = true);

    // Joins the TCP destroy groups; without them, vanished sockets carry their last-seen counts.
    void open();
    void close();

    // One sample; absent with `error` set when every source fails. Not for concurrent use.
    std::optional<SocketSnapshot> sample(std::string& error);

    // One sock_diag reply to a record (no owner yet); false when it is damaged or of another kind.
    static bool parseDiagMessage(const nlmsghdr& message, SocketProtocol protocol, SocketRecord& out);
    // A /proc/net/{tcp,udp,raw,icmp}{,6} text; damaged lines are skipped.
    static std::vector<SocketRecord> parseProcNet(const std::string& text, int family, SocketProtocol protocol);

    static constexpr std::size_t destroyCap = 65536;
    // The owner of closed sockets whose process and user are unknown: the kernel reports uid 0 for a
    // socket no file refers to, and for every destroyed one.
    static constexpr quint32 unknownUid = 0xffffffff;
    static constexpr const char* unknownOwnerName = "Closed connections";

private:
    struct OwnerKey {
        qint32 pid = 0;
        quint64 startTime = 0;
        quint32 uid = 0; // only for pid 0
        auto operator<=>(const OwnerKey&) const = default;
    };
    struct Carry {
        quint64 bytesIn = 0, bytesOut = 0, retransmitted = 0;
        bool sawRetransmitted = false;
    };
    struct Seen {
        OwnerKey owner;
        quint64 bytesIn = 0, bytesOut = 0, retransmitted = 0;
        bool sawRetransmitted = false;
        std::string ownerName; // the process's name when `owner` is a process
        quint32 uid = 0;       // the user while a file still referred to the socket
    };
    // This sample's listening TCP sockets by family and port: a connection the kernel reports without an
    // owner belongs to the listener that accepted it.
    using Listeners = std::unordered_map<quint32, std::vector<const SocketRecord*>>;
    struct Process {
        quint64 startTime = 0;
        std::string name;
        quint32 uid = 0;
    };
    // A process's socket descriptors as last read, with what tells whether they could have changed.
    struct FdScan {
        ino_t dirInode = 0; // of /proc/PID/fd: a new process under a reused id has a new one
        off_t fdCount = 0;  // the kernel gives the number of open descriptors as the directory's size
        std::vector<quint64> sockets;
        // What each descriptor number led to when its link was last read: a socket's inode, or 0.
        std::unordered_map<int, quint64> links;
        bool seen = false; // listed in this sample
        bool fresh = false; // every link read in this sample
        bool partly = false; // only the links of new descriptor numbers read in this sample
    };

    bool dumpSockDiag(std::vector<SocketRecord>& out, std::string& error);
    bool readProcText(std::vector<SocketRecord>& out, bool tcpAndUdp, std::string& error);
    void attributeOwners(std::vector<SocketRecord>& sockets);
    static Listeners listenersOf(const std::vector<SocketRecord>& sockets);
    static const SocketRecord* acceptedBy(const Listeners& listeners, int family, const std::string& host,
                                          std::optional<quint16> port);
    void keepOwners(std::vector<SocketRecord>& sockets, const Listeners& listeners);
    // A TCP socket without counters (a closed one the kernel keeps as a FIN-WAIT-2 stub) keeps those last
    // seen or sent at its destruction, so its owner's total does not fall and count them again later.
    void keepCounts(std::vector<SocketRecord>& sockets) const;
    // Reads the descriptors of /proc/PID/fd; with `onlyNew`, the link of a number read before is taken as
    // it was, so a process that opened or closed a few of many descriptors costs a few reads.
    void readSocketDescriptors(int procFd, const char* pid, FdScan& scan, bool onlyNew = false) const;
    void assignInterfaces(std::vector<SocketRecord>& sockets) const;
    void drainDestroyed(const Listeners& listeners);
    std::optional<Process> readProcess(qint32 pid) const;
    std::string userName(quint32 uid);

    QString root_;
    bool useSockDiag_;
    NetlinkSocket diag_;
    NetlinkSocket destroy_;
    // Final counts of destroyed sockets by cookie, until the next sample moves them into `carry_`.
    std::unordered_map<quint64, Seen> destroyed_;
    std::unordered_map<quint64, Seen> seen_; // live TCP sockets of the last sample, by cookie
    std::map<OwnerKey, Carry> carry_;
    std::map<quint32, std::string> userNames_;
    std::unordered_map<qint32, FdScan> fdScans_;
    // Sockets no process we may read was found holding after a full read: they do not send us reading
    // every process's descriptors again on the next sample.
    std::unordered_set<quint64> unowned_;
    quint64 lostDestroyEvents_ = 0;
};

} // namespace kestrova::platform::linux_
