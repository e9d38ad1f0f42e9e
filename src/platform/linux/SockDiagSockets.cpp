/*
 * Builds snapshots of the machine's sockets, each with its owner, and byte totals per owner that
 * keep counting after a socket closes. sample() dumps TCP and UDP over sock_diag or falls back to
 * the /proc/net text, adds raw and ICMP sockets from text, and finds owners through the
 * descriptors under /proc. Between samples, seen_ holds the last counts of live TCP sockets,
 * destroyed_ the final counts the kernel announced, and carry_ the bytes of closed sockets per
 * owner. The order matters: owners must be known before destroy events are credited, and missing
 * counts filled in before totals are summed.
 */
#include "platform/linux/SockDiagSockets.h"

#include "platform/linux/ProcFiles.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <limits>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::platform::linux_ {
namespace {

// These numbers are compared with a record's state and also serve as bit positions in the dump's
// state mask.
constexpr int kTcpListen = 10;
constexpr int kTcpTimeWait = 6;
constexpr int kTcpNewSynRecv = 12;

// The test comes before the addition, since an unsigned sum would wrap silently. With b = 5, any a
// above the maximum minus 5 gives the maximum.
quint64 addSaturating(quint64 a, quint64 b) {
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// Both families' wildcard address becomes "*", the form acceptedBy() looks for. An empty result
// means the address could not be formatted, and parseHexAddress() rejects the line for it.
std::string hostText(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!::inet_ntop(family, address, text, sizeof text)) return {};
    const std::string host(text);
    if (host == "0.0.0.0" || host == "::") return "*";
    return host;
}

// The last form is an IPv4 loopback address as an IPv6 socket shows it.
bool isLoopback(const std::string& host) {
    return host.rfind("127.", 0) == 0 || host == "::1" || host.rfind("::ffff:127.", 0) == 0;
}

// An 8-byte field at offset 120 needs an attribute of at least 128 bytes; a shorter one gives
// nullopt rather than a read past its end. The copy is made with memcpy because the payload need
// not be aligned for T.
template <class T>
std::optional<T> fieldIfCovered(const void* info, std::size_t size, std::size_t offset) {
    if (offset + sizeof(T) > size) return std::nullopt;
    T value;
    std::memcpy(&value, static_cast<const char*>(info) + offset, sizeof value);
    return value;
}

// One hex word of /proc/net's address columns is a 32-bit value in host order.
bool parseHexAddress(std::string_view text, int family, std::string& host, std::optional<quint16>& port) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view address = text.substr(0, colon), portText = text.substr(colon + 1);
    const std::size_t words = family == AF_INET ? 1 : 4;
    // Each word takes 8 digits, so IPv4 needs 8 and IPv6 32. Four port digits at most keep the
    // value within 16 bits.
    if (address.size() != words * 8 || portText.empty() || portText.size() > 4) return false;
    unsigned char bytes[16];
    for (std::size_t w = 0; w < words; ++w) {
        quint32 value = 0;
        for (char c : address.substr(w * 8, 8)) {
            const int d = std::isxdigit(static_cast<unsigned char>(c)) ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10)) : -1;
            if (d < 0) return false;
            value = value << 4 | static_cast<quint32>(d);
        }
        // The word is stored in the machine's own byte order, which undoes how it was printed: on
        // a little-endian machine 0100007F becomes the bytes 7F 00 00 01, a loopback address.
        std::memcpy(bytes + w * 4, &value, 4);
    }
    // The port is printed as a plain number, so its digits need no byte swap: 1F90 is 8080.
    unsigned p = 0;
    for (char c : portText) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        p = p << 4 | static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    host = hostText(family, bytes);
    if (host.empty()) return false;
    // Port 0 means the end has no port, so any value the caller passed in is cleared.
    if (p) port = static_cast<quint16>(p);
    else port.reset();
    return true;
}

} // namespace

SockDiagSockets::SockDiagSockets(QString root, bool useSockDiag) : root_(std::move(root)), useSockDiag_(useSockDiag) {}

void SockDiagSockets::open() {
    // A second call changes nothing. While the destroy socket is not open, drainDestroyed()
    // returns at once and closed sockets are carried with their last-seen counts.
    if (!useSockDiag_ || destroy_.isOpen()) return;
    // Group n is bit n-1 of the bind mask.
    constexpr quint32 groups = 1u << (SKNLGRP_INET_TCP_DESTROY - 1) | 1u << (SKNLGRP_INET6_TCP_DESTROY - 1);
    if (!destroy_.open(NETLINK_SOCK_DIAG, groups, true)) return;
    // Room for a burst of closes between two samples; the kernel caps it at net.core.rmem_max.
    const int bytes = 4 * 1024 * 1024;
    ::setsockopt(destroy_.fd(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void SockDiagSockets::close() {
    // Only the destroy events go. seen_ and carry_ stay, so the totals continue from where they
    // were if sampling goes on.
    destroy_ = NetlinkSocket();
    destroyed_.clear();
}

// Serves both the dumps and the destroy events. The record is built aside and moved to out at the
// very end, so a message that fails a check leaves out unchanged.
bool SockDiagSockets::parseDiagMessage(const nlmsghdr& message, SocketProtocol protocol, SocketRecord& out) {
    if (message.nlmsg_type != SOCK_DIAG_BY_FAMILY || message.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return false;
    inet_diag_msg diag;
    std::memcpy(&diag, NLMSG_DATA(&message), sizeof diag);
    if (diag.idiag_family != AF_INET && diag.idiag_family != AF_INET6) return false;
    SocketRecord r;
    r.family = diag.idiag_family;
    r.protocol = protocol;
    r.state = protocol == SocketProtocol::tcp ? diag.idiag_state : 0;
    // The cookie comes as two 32-bit halves, the low one first: {5, 1} gives 4294967301. It
    // identifies the socket from one sample to the next, even after its inode is gone.
    r.cookie = static_cast<quint64>(diag.id.idiag_cookie[1]) << 32 | diag.id.idiag_cookie[0];
    r.inode = diag.idiag_inode;
    r.uid = diag.idiag_uid;
    r.localHost = hostText(r.family, diag.id.idiag_src);
    r.remoteHost = hostText(r.family, diag.id.idiag_dst);
    // Ports arrive in network byte order, and 0 leaves the field empty.
    if (const quint16 p = ntohs(diag.id.idiag_sport)) r.localPort = p;
    if (const quint16 p = ntohs(diag.id.idiag_dport)) r.remotePort = p;
    if (diag.id.idiag_if) {
        char name[IF_NAMESIZE] = {};
        // The interface may have vanished since the kernel wrote the message; the record then has
        // no interface name and its addresses get no suffix.
        if (::if_indextoname(diag.id.idiag_if, name)) {
            r.interfaceName = name;
            // A link-local address means nothing without its link.
            if (r.family == AF_INET6 && r.localHost.rfind("fe80:", 0) == 0) r.localHost += "%" + r.interfaceName;
            if (r.family == AF_INET6 && r.remoteHost.rfind("fe80:", 0) == 0) r.remoteHost += "%" + r.interfaceName;
        }
    }
    const auto* attributes = static_cast<const char*>(NLMSG_DATA(&message)) + NLMSG_ALIGN(sizeof(inet_diag_msg));
    // The length check at the top ensures that the fixed part is there, and its size is a multiple
    // of four, so this subtraction cannot wrap.
    const std::size_t length = message.nlmsg_len - NLMSG_LENGTH(NLMSG_ALIGN(sizeof(inet_diag_msg)));
    const bool intact = walkAttributes(attributes, length, [&](quint16 type, const void* payload, std::size_t size) {
        if (protocol != SocketProtocol::tcp) return;
        if (type == INET_DIAG_CONG) {
            // The name ends at its terminator or at the end of the attribute, whichever comes
            // first.
            r.congestion.assign(static_cast<const char*>(payload), strnlen(static_cast<const char*>(payload), size));
        } else if (type == INET_DIAG_INFO) {
            // tcp_info grows with the kernel: a field is read only when the attribute covers it.
            const auto rtt = fieldIfCovered<quint32>(payload, size, offsetof(tcp_info, tcpi_rtt));
            const auto rttvar = fieldIfCovered<quint32>(payload, size, offsetof(tcp_info, tcpi_rttvar));
            // The kernel gives microseconds: 23500 becomes 23.5 ms. A listener has no peer to
            // time, and 0 means nothing measured yet, so both leave the field empty.
            if (rtt && *rtt > 0 && r.state != kTcpListen) {
                r.rttMillis = *rtt / 1000.0;
                if (rttvar) r.rttVarianceMillis = *rttvar / 1000.0;
            }
            r.retransmits = fieldIfCovered<quint32>(payload, size, offsetof(tcp_info, tcpi_total_retrans));
            r.bytesIn = fieldIfCovered<quint64>(payload, size, offsetof(tcp_info, tcpi_bytes_received));
            r.bytesOut = fieldIfCovered<quint64>(payload, size, offsetof(tcp_info, tcpi_bytes_sent));
            // Before 4.19 only the acknowledged bytes are counted.
            if (!r.bytesOut) r.bytesOut = fieldIfCovered<quint64>(payload, size, offsetof(tcp_info, tcpi_bytes_acked));
            r.retransmittedBytes = fieldIfCovered<quint64>(payload, size, offsetof(tcp_info, tcpi_bytes_retrans));
        }
    });
    // A broken attribute list rejects the whole message, including fields already read, so no
    // half-filled record gets out.
    if (!intact) return false;
    out = std::move(r);
    return true;
}

// A line that does not parse is skipped and the rest are still read. These records get no cookie,
// which keeps them out of seen_, destroyed_ and the other state keyed by it.
std::vector<SocketRecord> SockDiagSockets::parseProcNet(const std::string& text, int family, SocketProtocol protocol) {
    std::vector<SocketRecord> records;
    std::string_view rest(text);
    bool header = true;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        // A last line without a newline is still read: substr() takes all that is left, and the
        // empty rest ends the loop.
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (header) {
            header = false;
            continue;
        }
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode …
        std::vector<std::string_view> f;
        // The walk stops at the tenth field, the inode, since nothing after it is used.
        forEachField(line, [&](std::string_view field) {
            f.push_back(field);
            return f.size() < 10;
        });
        if (f.size() < 10) continue;
        SocketRecord r;
        r.family = family;
        r.protocol = protocol;
        if (!parseHexAddress(f[1], family, r.localHost, r.localPort) ||
            !parseHexAddress(f[2], family, r.remoteHost, r.remotePort))
            continue;
        const auto uid = parseUnsigned(f[7]);
        const auto inode = parseUnsigned(f[9]);
        // The state is two hex digits: "0A" is 10, a listener.
        if (!uid || !inode || f[3].size() != 2) continue;
        const int state = static_cast<int>(std::strtol(std::string(f[3]).c_str(), nullptr, 16));
        if (protocol == SocketProtocol::tcp) {
            if (state == kTcpTimeWait || state == kTcpNewSynRecv) continue; // minisockets have no owner
            r.state = state;
        }
        r.uid = static_cast<quint32>(*uid);
        r.inode = *inode;
        records.push_back(std::move(r));
    }
    return records;
}

// The netlink socket stays open between samples. On failure out may already hold the records of
// earlier dumps, so the caller has to discard them.
bool SockDiagSockets::dumpSockDiag(std::vector<SocketRecord>& out, std::string& error) {
    if (!diag_.isOpen() && !diag_.open(NETLINK_SOCK_DIAG)) {
        error = errnoText(diag_.error());
        return false;
    }
    // The four dumps share one deadline, well inside the refresh's own.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (const int family : {AF_INET, AF_INET6}) {
        for (const SocketProtocol protocol : {SocketProtocol::tcp, SocketProtocol::udp}) {
            struct {
                nlmsghdr header;
                inet_diag_req_v2 request;
            } message{};
            message.header.nlmsg_len = sizeof message;
            message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
            message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
            message.request.sdiag_family = static_cast<quint8>(family);
            message.request.sdiag_protocol = protocol == SocketProtocol::tcp ? IPPROTO_TCP : IPPROTO_UDP;
            if (protocol == SocketProtocol::tcp) {
                // Extension n is bit n-1 here: INET_DIAG_INFO is 2 and INET_DIAG_CONG is 4, so the
                // mask is 2 | 8 = 10.
                message.request.idiag_ext = 1 << (INET_DIAG_INFO - 1) | 1 << (INET_DIAG_CONG - 1);
                // State n is bit n in this mask, with no offset. Time-wait and request minisockets
                // are left out, the same two that parseProcNet() skips, so both ways of reading
                // list the same kinds of socket.
                message.request.idiag_states = ~(1u << kTcpTimeWait | 1u << kTcpNewSynRecv);
            } else {
                message.request.idiag_states = ~0u;
            }
            // Each dump gets only what is left of the shared time: if the first takes 15 seconds,
            // the other three have 5 between them.
            const int failure = diag_.dump(&message, sizeof message, [&](const nlmsghdr& reply) {
                SocketRecord r;
                if (!parseDiagMessage(reply, protocol, r)) return false;
                out.push_back(std::move(r));
                return true;
            }, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
            if (failure != 0) {
                error = errnoText(failure);
                // A socket that saw a failure may hold the rest of that dump: start afresh next time.
                diag_ = NetlinkSocket();
                return false;
            }
        }
    }
    return true;
}

// The flag picks one half of the table: true reads TCP and UDP, the fallback for a failed dump,
// and false reads raw and ICMP, which dumpSockDiag() does not ask for. Records are appended to
// what out already holds.
bool SockDiagSockets::readProcText(std::vector<SocketRecord>& out, bool tcpAndUdp, std::string& error) {
    struct Source {
        const char* path;
        int family;
        SocketProtocol protocol;
        bool streams;
    };
    static constexpr Source sources[] = {
        {"/proc/net/tcp", AF_INET, SocketProtocol::tcp, true},   {"/proc/net/tcp6", AF_INET6, SocketProtocol::tcp, true},
        {"/proc/net/udp", AF_INET, SocketProtocol::udp, true},   {"/proc/net/udp6", AF_INET6, SocketProtocol::udp, true},
        {"/proc/net/raw", AF_INET, SocketProtocol::raw, false},  {"/proc/net/raw6", AF_INET6, SocketProtocol::raw, false},
        {"/proc/net/icmp", AF_INET, SocketProtocol::icmp, false}, {"/proc/net/icmp6", AF_INET6, SocketProtocol::icmp, false},
    };
    bool readAny = false;
    for (const auto& s : sources) {
        if (s.streams != tcpAndUdp) continue;
        const auto text = readSmallFile(joinRoot(root_, s.path));
        // IPv6 may be off, and ping sockets absent on old kernels.
        if (!text) continue;
        // A readable file that lists no sockets still counts, so a machine with none does not look
        // like a failure.
        readAny = true;
        auto records = parseProcNet(*text, s.family, s.protocol);
        out.insert(out.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    }
    if (!readAny && tcpAndUdp) error = "/proc/net/tcp cannot be read";
    return readAny;
}

// The pid together with the start time identifies a process, because a pid is used again after its
// process exits. Nullopt means the process is gone or its stat text is malformed.
std::optional<SockDiagSockets::Process> SockDiagSockets::readProcess(qint32 pid) const {
    const std::string dir = joinRoot(root_, "/proc/") + std::to_string(pid);
    const auto stat = readSmallFile(dir + "/stat");
    if (!stat) return std::nullopt;
    // The name in parentheses may hold spaces and ')': the fields start after the last one.
    const auto close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    Process p;
    // The pid and the name are fields 1 and 2, so the first one after the parenthesis, the state
    // letter, is field 3. Counting from there, 22 is the start time.
    int index = 3;
    forEachField(std::string_view(*stat).substr(close + 1), [&](std::string_view field) {
        if (index++ == 22) {
            p.startTime = parseUnsigned(field).value_or(0);
            return false;
        }
        return true;
    });
    // The process may exit between the two reads; the name is then empty but the start time still
    // holds.
    auto comm = readSmallFile(dir + "/comm").value_or(std::string());
    while (!comm.empty() && (comm.back() == '\n')) comm.pop_back();
    p.name = std::move(comm);
    struct stat info{};
    // The owner of the /proc directory gives the process's uid; if the directory is already gone,
    // the field keeps its default.
    if (::stat(dir.c_str(), &info) == 0) p.uid = info.st_uid;
    return p;
}

std::string SockDiagSockets::userName(quint32 uid) {
    if (uid == unknownUid) return unknownOwnerName;
    if (const auto it = userNames_.find(uid); it != userNames_.end()) return it->second;
    // The number is the name unless the lookup finds a better one, so a uid without a passwd
    // entry, as is common with containers, shows as "1000".
    std::string name = std::to_string(uid);
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A return of 0 with a null result means that no such user exists, so both have to be tested.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    // Bounded: one entry per user that owns a socket.
    if (userNames_.size() < 4096) userNames_.emplace(uid, name);
    return name;
}

// A full read follows every descriptor's link. With onlyNew, a number known from the last read
// keeps its remembered inode, so only new numbers cost a readlink. The price is that a number
// closed and opened again in between keeps the old answer until a full read.
void SockDiagSockets::readSocketDescriptors(int procFd, const char* pid, FdScan& scan, bool onlyNew) const {
    std::unordered_map<int, quint64> known;
    // The old links are moved out before the clear below, which would otherwise lose them.
    if (onlyNew) known.swap(scan.links);
    scan.links.clear();
    scan.sockets.clear();
    scan.fresh = !onlyNew;
    scan.partly = onlyNew;
    char fdDir[sizeof(dirent::d_name) + 8];
    std::snprintf(fdDir, sizeof fdDir, "%s/fd", pid);
    // Other users' processes give EACCES; exited ones ENOENT.
    const int dirFd = ::openat(procFd, fdDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    // On success the stream takes over dirFd: it stays usable for readlinkat() until closedir(),
    // which also closes it.
    DIR* fds = ::fdopendir(dirFd);
    if (!fds) {
        ::close(dirFd);
        return;
    }
    char link[64];
    while (const dirent* fd = ::readdir(fds)) {
        if (fd->d_name[0] == '.') continue;
        const auto number = parseUnsigned(fd->d_name);
        if (!number || *number > 0x7fffffff) continue;
        quint64 inode = 0;
        if (const auto was = known.find(static_cast<int>(*number)); was != known.end()) {
            inode = was->second;
        } else {
            const ssize_t n = ::readlinkat(dirFd, fd->d_name, link, sizeof link);
            // "socket:[12345]" is 14 characters, so the digits start at 8 and number 14 - 9 = 5.
            // The length is used throughout because readlinkat() adds no terminator.
            if (n > 9 && std::strncmp(link, "socket:[", 8) == 0 && link[n - 1] == ']')
                inode = parseUnsigned(std::string_view(link + 8, static_cast<std::size_t>(n) - 9)).value_or(0);
        }
        // Descriptors that are not sockets are remembered with inode 0, so the next partial read
        // does not follow their links again.
        scan.links.emplace(static_cast<int>(*number), inode);
        if (inode) scan.sockets.push_back(inode);
    }
    ::closedir(fds);
}

// Finds each socket's process by matching its inode with the descriptors under /proc, in two
// passes: a cheap one over what changed, then a full one if a socket without an owner turns up. A
// socket that no readable process holds goes to its user instead.
void SockDiagSockets::attributeOwners(std::vector<SocketRecord>& sockets) {
    std::unordered_map<quint64, qint32> owner; // inode → lowest pid holding it
    for (const auto& s : sockets)
        if (s.inode) owner.emplace(s.inode, 0);
    // Reading the link of every descriptor of every process is most of a sample's cost, so a process's
    // descriptors are read again only when their count or the process changed; a socket that still has
    // no owner after that has every other process read, in case one swapped a descriptor for a socket.
    const std::string procDir = joinRoot(root_, "/proc");
    const int procFd = ::open(procDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* proc = procFd < 0 ? nullptr : ::fdopendir(procFd);
    if (!proc && procFd >= 0) ::close(procFd);
    // The flags describe this sample only: seen keeps an entry from being erased below, and fresh
    // marks a process whose links were all read now.
    for (auto& [pid, scan] : fdScans_)
        scan.seen = scan.fresh = scan.partly = false;
    if (proc) {
        char fdDir[sizeof(dirent::d_name) + 8];
        while (const dirent* entry = ::readdir(proc)) {
            const auto pid = parseUnsigned(entry->d_name);
            // The digits test drops entries such as "self", and the range test keeps the pid a
            // positive 32-bit number, since 0 stands for "no owner" here.
            if (!pid || *pid == 0 || *pid > 0x7fffffff ||
                std::strspn(entry->d_name, "0123456789") != std::strlen(entry->d_name))
                continue;
            std::snprintf(fdDir, sizeof fdDir, "%s/fd", entry->d_name);
            struct stat info{};
            if (::fstatat(procFd, fdDir, &info, 0) != 0) continue;
            auto [it, added] = fdScans_.try_emplace(static_cast<qint32>(*pid));
            FdScan& scan = it->second;
            scan.seen = true;
            // A different directory inode is taken as a different process under the same pid, so
            // none of the remembered links can be used.
            if (added || scan.dirInode != info.st_ino) {
                scan.dirInode = info.st_ino;
                scan.fdCount = info.st_size;
                // The directory's size is taken as the descriptor count. Where the kernel reports
                // no count there, the size does not change, and new sockets of a known process are
                // found by the full read further down.
                readSocketDescriptors(procFd, entry->d_name, scan);
            } else if (scan.fdCount != info.st_size) {
                // The same process with more or fewer descriptors: only new numbers are read. One that was
                // closed and opened again as a socket leaves an unowned socket, which the full read below finds.
                scan.fdCount = info.st_size;
                readSocketDescriptors(procFd, entry->d_name, scan, true);
            }
        }
    }
    // Processes that have exited must go before owners are assigned, or their remembered inodes
    // would still claim sockets.
    std::erase_if(fdScans_, [](const auto& e) { return !e.second.seen; });
    // A socket shared by pids 100 and 205, as after a fork, goes to 100. Taking the lowest makes
    // the result independent of the map's order, so the owner does not jump between samples.
    const auto assign = [&] {
        for (const auto& [pid, scan] : fdScans_) {
            for (const quint64 inode : scan.sockets) {
                const auto it = owner.find(inode);
                if (it != owner.end() && (it->second == 0 || pid < it->second)) it->second = pid;
            }
        }
    };
    assign();
    // Inodes that stayed without an owner last time do not count as new. Otherwise one socket of a
    // process that cannot be read would force the full read on every sample.
    const bool newUnowned = std::any_of(owner.begin(), owner.end(), [&](const auto& e) {
        return e.second == 0 && !unowned_.count(e.first);
    });
    if (newUnowned && proc) {
        char pidText[16];
        for (auto& [pid, scan] : fdScans_) {
            // Partly read processes are read again, because their remembered numbers are what may
            // be out of date; only those fully read in this sample are skipped.
            if (scan.fresh) continue;
            std::snprintf(pidText, sizeof pidText, "%d", pid);
            readSocketDescriptors(procFd, pidText, scan);
        }
        assign();
    }
    // This also closes procFd, so it has to come after the second round of reads.
    if (proc) ::closedir(proc);
    unowned_.clear();
    for (const auto& [inode, pid] : owner)
        if (pid == 0) unowned_.insert(inode);

    // Each process is read once per sample however many sockets it has, and a failed read is
    // remembered too.
    std::unordered_map<qint32, std::optional<Process>> processes;
    for (auto& s : sockets) {
        const auto it = s.inode ? owner.find(s.inode) : owner.end();
        const qint32 pid = it == owner.end() ? 0 : it->second;
        std::optional<Process>* process = nullptr;
        if (pid > 0) {
            auto [slot, fresh] = processes.try_emplace(pid);
            if (fresh) slot->second = readProcess(pid);
            process = &slot->second;
        }
        // A process that exited after its descriptors were read gives nullopt, and its sockets
        // fall to their user like those never matched.
        if (process && *process) {
            s.ownerPid = pid;
            s.ownerStartTime = (*process)->startTime;
            s.ownerName = (*process)->name;
        } else {
            s.ownerPid = 0;
            s.ownerStartTime = 0;
            s.ownerName = userName(s.uid);
        }
    }
}

// The pointers refer into the sockets vector, which must not grow or be reordered while they are
// in use; sample() sorts it only after the last use. Family and port share one key: IPv4 (2) with
// port 22 is 2 << 16 | 22 = 131094.
SockDiagSockets::Listeners SockDiagSockets::listenersOf(const std::vector<SocketRecord>& sockets) {
    Listeners listeners;
    for (const auto& s : sockets)
        if (s.protocol == SocketProtocol::tcp && s.state == kTcpListen && s.localPort && s.inode)
            listeners[static_cast<quint32>(s.family) << 16 | *s.localPort].push_back(&s);
    return listeners;
}

const SocketRecord* SockDiagSockets::acceptedBy(const Listeners& listeners, int family, const std::string& host,
                                                std::optional<quint16> port) {
    // A connection made from this machine takes an ephemeral port that no listener holds, so a local
    // port a listener holds is one it accepted on.
    if (!port) return nullptr;
    const auto it = listeners.find(static_cast<quint32>(family) << 16 | *port);
    if (it == listeners.end()) return nullptr;
    // The address has to match as well as the port, because two processes can listen on one port
    // at different addresses. The first match in dump order wins.
    for (const SocketRecord* l : it->second)
        if (l->localHost == "*" || l->localHost == host) return l;
    return nullptr;
}

void SockDiagSockets::keepOwners(std::vector<SocketRecord>& sockets, const Listeners& listeners) {
    // A socket its process has closed while the kernel still holds it (sending its last data, or waiting
    // in FIN-WAIT-2 for the peer) has no inode, so no process holds it, and the kernel gives it uid 0.
    // It stays with the owner it was last seen with until it is destroyed: moving it to another row
    // would count its whole life there a second time and make the owner's total fall. One never seen
    // alive belongs to the listener that accepted it, else to no known owner.
    for (auto& s : sockets) {
        // Only TCP sockets with a cookie and without inode or owner are changed. Listeners in the
        // map all have an inode, so the records behind its pointers stay as they are.
        if (s.protocol != SocketProtocol::tcp || !s.cookie || s.inode || s.ownerPid > 0) continue;
        if (const auto it = seen_.find(s.cookie); it != seen_.end()) {
            const Seen& seen = it->second;
            s.ownerPid = seen.owner.pid;
            s.ownerStartTime = seen.owner.startTime;
            s.uid = seen.uid;
            // seen_ keeps no name for an owner without a process, so that name is looked up again
            // from the uid.
            s.ownerName = seen.owner.pid > 0 ? seen.ownerName : userName(seen.uid);
        } else if (const SocketRecord* l = acceptedBy(listeners, s.family, s.localHost, s.localPort)) {
            s.ownerPid = l->ownerPid;
            s.ownerStartTime = l->ownerStartTime;
            s.uid = l->uid;
            s.ownerName = l->ownerName;
        } else if (s.uid == 0) {
            // Left at uid 0, these sockets would be credited to root.
            s.uid = unknownUid;
            s.ownerName = userName(unknownUid);
        }
    }
}

// A TCP socket whose dump came without byte counts takes its last known ones. Read as 0, it would
// make its owner's total fall and then jump back.
void SockDiagSockets::keepCounts(std::vector<SocketRecord>& sockets) const {
    for (auto& s : sockets) {
        if (s.protocol != SocketProtocol::tcp || !s.cookie || s.bytesIn || s.bytesOut) continue;
        const auto seen = seen_.find(s.cookie);
        const auto final = destroyed_.find(s.cookie);
        if (seen == seen_.end() && final == destroyed_.end()) continue;
        Seen kept;
        // Either source may be missing and is then null. With 900 bytes last seen and 1200
        // announced at the close, 1200 is kept.
        for (const Seen* from : {seen == seen_.end() ? nullptr : &seen->second,
                                 final == destroyed_.end() ? nullptr : &final->second}) {
            if (!from) continue;
            // Counters only grow: the larger is the later.
            kept.bytesIn = std::max(kept.bytesIn, from->bytesIn);
            kept.bytesOut = std::max(kept.bytesOut, from->bytesOut);
            kept.retransmitted = std::max(kept.retransmitted, from->retransmitted);
            kept.sawRetransmitted = kept.sawRetransmitted || from->sawRetransmitted;
        }
        s.bytesIn = kept.bytesIn;
        s.bytesOut = kept.bytesOut;
        // Set only if a source reported it, which keeps "not reported" apart from 0.
        if (kept.sawRetransmitted) s.retransmittedBytes = kept.retransmitted;
    }
}

void SockDiagSockets::assignInterfaces(std::vector<SocketRecord>& sockets) const {
    std::unordered_map<std::string, std::string> byAddress;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* e = list; e; e = e->ifa_next) {
            if (!e->ifa_addr || !e->ifa_name) continue;
            const int family = e->ifa_addr->sa_family;
            const void* address = family == AF_INET ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(e->ifa_addr)->sin_addr)
                                 : family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(e->ifa_addr)->sin6_addr)
                                                      : nullptr;
            if (!address) continue;
            // Addresses go through hostText(), the same formatting as the sockets' own, so plain
            // string comparison works. An address found on two interfaces stays with the first one
            // listed.
            byAddress.emplace(hostText(family, address), e->ifa_name);
        }
        ::freeifaddrs(list);
    }
    for (auto& s : sockets) {
        if (isLoopback(s.localHost)) {
            s.interfaceName = "lo";
            continue;
        }
        // The link suffix added by parseDiagMessage() has to come off, since the table's addresses
        // have none; without a "%" the whole text is kept.
        std::string host = s.localHost.substr(0, s.localHost.find('%'));
        // An IPv4 peer of an IPv6 socket shows as ::ffff:a.b.c.d.
        if (host.rfind("::ffff:", 0) == 0 && host.find('.') != std::string::npos) host = host.substr(7);
        // The interface holding the local address replaces the one the socket was bound to.
        if (const auto it = byAddress.find(host); it != byAddress.end()) s.interfaceName = it->second;
        // Otherwise the bound interface, if any, stays (wildcard listeners have none).
    }
}

// Collects the final counts of closed TCP sockets into destroyed_. It runs after the dump, so an
// event may concern a socket that the dump still lists; sample() keeps such an entry for the next
// round.
void SockDiagSockets::drainDestroyed(const Listeners& listeners) {
    if (!destroy_.isOpen()) return;
    std::vector<unsigned char> buffer(64 * 1024);
    // Bounded: at most a burst's worth of messages per sample, so a flood cannot hold the sample.
    for (int reads = 0; reads < 4096; ++reads) {
        sockaddr_nl sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t got = ::recvfrom(destroy_.fd(), buffer.data(), buffer.size(), 0,
                                       reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (got < 0) {
            // An interrupted read is tried again but counts toward the limit, so the loop still
            // ends.
            if (errno == EINTR) continue;
            if (errno == ENOBUFS) {
                // The kernel dropped events; the sockets they were about carry their last-seen counts.
                ++lostDestroyEvents_;
                continue;
            }
            return; // EAGAIN: drained
        }
        // Port id 0 is the kernel; messages from other senders are dropped unread.
        if (senderLength < sizeof sender || sender.nl_pid != 0) continue;
        const auto* bytes = buffer.data();
        std::size_t offset = 0, length = static_cast<std::size_t>(got);
        // One datagram may hold several messages. The offset stays within the length, so comparing
        // the difference cannot wrap.
        while (length - offset >= sizeof(nlmsghdr)) {
            nlmsghdr header;
            std::memcpy(&header, bytes + offset, sizeof header);
            // The claimed length is checked against what is left before anything is copied; after
            // a bad one the next message's start is unknown, so the rest is dropped.
            if (header.nlmsg_len < sizeof header || header.nlmsg_len > length - offset) break;
            std::vector<unsigned char> copy(bytes + offset, bytes + offset + header.nlmsg_len);
            SocketRecord r;
            // Without a cookie the counts could not be matched to a socket, nor kept from being
            // added twice.
            if (parseDiagMessage(*reinterpret_cast<const nlmsghdr*>(copy.data()), SocketProtocol::tcp, r) && r.cookie) {
                // The kernel leaves the uid of these messages 0: the owner of a socket never seen alive is
                // the listener that accepted it, else unknown.
                Seen final{OwnerKey{0, 0, unknownUid}, r.bytesIn.value_or(0), r.bytesOut.value_or(0),
                           r.retransmittedBytes.value_or(0), r.retransmittedBytes.has_value(), {}, unknownUid};
                if (const SocketRecord* l = acceptedBy(listeners, r.family, r.localHost, r.localPort)) {
                    // The key has to be built as keyOf() in sample() builds it: uid 0 when there
                    // is a process, the listener's uid when there is none. A different form would
                    // put the bytes in a second row.
                    final.owner = OwnerKey{l->ownerPid, l->ownerStartTime, l->ownerPid > 0 ? 0 : l->uid};
                    final.ownerName = l->ownerPid > 0 ? l->ownerName : std::string();
                    final.uid = l->uid;
                }
                // The cap limits new cookies; one already stored is replaced even when the map is
                // full.
                if (destroyed_.size() < destroyCap || destroyed_.count(r.cookie)) {
                    destroyed_[r.cookie] = final;
                } else if (!seen_.count(r.cookie)) {
                    // Over the cap: straight into its owner's carry, which needs no memory per socket (one
                    // seen alive carries its last-seen counts when it leaves the dump).
                    Carry& c = carry_[final.owner];
                    c.bytesIn = addSaturating(c.bytesIn, final.bytesIn);
                    c.bytesOut = addSaturating(c.bytesOut, final.bytesOut);
                }
            }
            const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
            // The last message may come without its padding: a length of 70 rounds up to 72 with
            // 70 left, and stepping past the end would wrap the subtraction in the loop's
            // condition.
            if (step >= length - offset) break;
            offset += step;
        }
    }
}

std::optional<SocketSnapshot> SockDiagSockets::sample(std::string& error) {
    SocketSnapshot snapshot;
    std::vector<SocketRecord> sockets;
    std::string diagError;
    bool counters = useSockDiag_ && dumpSockDiag(sockets, diagError);
    if (!counters) {
        // A dump that failed midway may have delivered some sockets already, which the text would
        // list a second time.
        sockets.clear();
        std::string textError;
        if (!readProcText(sockets, true, textError)) {
            error = "Socket statistics are unavailable: " + (diagError.empty() ? textError : diagError + "; " + textError);
            return std::nullopt;
        }
    }
    std::string unused;
    // The sock_diag dumps do not cover raw and ICMP sockets, so these come from text either way.
    // Their absence is no reason to fail the sample.
    readProcText(sockets, false, unused);
    attributeOwners(sockets);
    // These steps go by cookies, which only a dump gives. After a sample from text, seen_ still
    // holds the state of the last dump, and the next one continues from it.
    if (counters) {
        const Listeners listeners = listenersOf(sockets);
        keepOwners(sockets, listeners);
        drainDestroyed(listeners);
        keepCounts(sockets);
    }
    assignInterfaces(sockets);

    std::map<OwnerKey, SocketOwner> owners;
    // A process is keyed by pid and start time with uid 0, so its sockets under different uids
    // share one row; sockets without a process are keyed by uid alone. Pid 812 may give {812,
    // 5000, 0}, user 1000 gives {0, 0, 1000}.
    auto keyOf = [](const SocketRecord& s) {
        return OwnerKey{s.ownerPid, s.ownerStartTime, s.ownerPid > 0 ? 0 : s.uid};
    };
    for (const auto& s : sockets) {
        auto& o = owners[keyOf(s)];
        o.pid = s.ownerPid;
        o.startTime = s.ownerStartTime;
        o.name = s.ownerName;
        o.uid = s.uid;
    }

    if (counters) {
        // This becomes the next seen_. It is built apart because the old one is still needed to
        // tell which sockets have gone.
        std::unordered_map<quint64, Seen> live;
        for (const auto& s : sockets) {
            if (s.protocol != SocketProtocol::tcp || !s.cookie) continue;
            live[s.cookie] = Seen{keyOf(s), s.bytesIn.value_or(0), s.bytesOut.value_or(0),
                                  s.retransmittedBytes.value_or(0), s.retransmittedBytes.has_value(),
                                  s.ownerPid > 0 ? s.ownerName : std::string(), s.uid};
        }
        auto carryInto = [&](const OwnerKey& owner, const Seen& value) {
            Carry& c = carry_[owner];
            c.bytesIn = addSaturating(c.bytesIn, value.bytesIn);
            c.bytesOut = addSaturating(c.bytesOut, value.bytesOut);
            c.retransmitted = addSaturating(c.retransmitted, value.retransmitted);
            c.sawRetransmitted = c.sawRetransmitted || value.sawRetransmitted;
        };
        // Sockets gone since the last sample: their final counts where the kernel sent them, else the
        // counts last seen; counters only grow, so the larger of the two is the later.
        for (const auto& [cookie, seen] : seen_) {
            // A socket still in the dump is counted from its own record below; carrying it as well
            // would count it twice.
            if (live.count(cookie)) continue;
            Seen final = seen;
            if (const auto d = destroyed_.find(cookie); d != destroyed_.end()) {
                final.bytesIn = std::max(final.bytesIn, d->second.bytesIn);
                final.bytesOut = std::max(final.bytesOut, d->second.bytesOut);
                final.retransmitted = std::max(final.retransmitted, d->second.retransmitted);
                // Erased here so that the loop over the remaining destroy events does not carry
                // the same socket again.
                destroyed_.erase(d);
            }
            // The bytes go to the owner the socket was last seen with, even if the destroy event
            // was matched to another.
            carryInto(seen.owner, final);
        }
        // Sockets born and closed between two samples: the owner found when their final counts came.
        for (auto it = destroyed_.begin(); it != destroyed_.end();) {
            if (live.count(it->first)) {
                ++it; // destroyed after the dump: it is carried when it leaves the next one
                continue;
            }
            carryInto(it->second.owner, it->second);
            it = destroyed_.erase(it);
        }
        // Replaced only after both loops, since the first one compares the old map with the new.
        seen_ = std::move(live);
    }

    // Carry of processes that have exited (or whose pid now names another process) is dropped.
    for (auto it = carry_.begin(); it != carry_.end();) {
        if (it->first.pid > 0) {
            const auto p = readProcess(it->first.pid);
            // A different start time means the pid was reused, and the new process must not
            // inherit the old one's bytes.
            if (!p || p->startTime != it->first.startTime) {
                it = carry_.erase(it);
                continue;
            }
            // An owner whose sockets have all closed still gets a row, so its total does not
            // vanish while the process runs.
            if (!owners.count(it->first)) {
                auto& o = owners[it->first];
                o.pid = it->first.pid;
                o.startTime = it->first.startTime;
                o.name = p->name;
                o.uid = p->uid;
            }
        } else if (!owners.count(it->first)) {
            auto& o = owners[it->first];
            o.uid = it->first.uid;
            o.name = userName(it->first.uid);
        }
        ++it;
    }
    for (auto& [key, o] : owners) {
        if (const auto c = carry_.find(key); c != carry_.end()) {
            // The totals start from the carry and the live sockets are added below, so this has to
            // come first. With 1200 carried and 300 live the total is 1500; if that socket closes
            // at 350, the carry becomes 1550 and the total goes on rising.
            o.bytesIn = c->second.bytesIn;
            o.bytesOut = c->second.bytesOut;
            if (c->second.sawRetransmitted) o.retransmittedBytes = c->second.retransmitted;
        }
    }
    for (const auto& s : sockets) {
        // Byte totals cover TCP only; an owner with nothing but UDP sockets still has its row.
        if (s.protocol != SocketProtocol::tcp) continue;
        auto& o = owners[keyOf(s)];
        o.bytesIn = addSaturating(o.bytesIn, s.bytesIn.value_or(0));
        o.bytesOut = addSaturating(o.bytesOut, s.bytesOut.value_or(0));
        // The total stays absent until the carry or a live socket reports a value, so an
        // unsupported counter does not show as 0.
        if (s.retransmittedBytes) o.retransmittedBytes = addSaturating(o.retransmittedBytes.value_or(0), *s.retransmittedBytes);
    }

    // Groups the sockets by owner in the same order as the owners map; being stable, the sort
    // keeps the dump's order within each group.
    std::stable_sort(sockets.begin(), sockets.end(), [&](const SocketRecord& a, const SocketRecord& b) {
        return keyOf(a) < keyOf(b);
    });
    snapshot.sockets = std::move(sockets);
    for (auto& [key, o] : owners) snapshot.owners.push_back(std::move(o));
    // False tells the consumer that the totals do not come from this sample's counters, so
    // toSample() leaves them out.
    snapshot.countersReported = counters;
    // A running count over this object's life, not the number lost since the last sample.
    snapshot.lostDestroyEvents = lostDestroyEvents_;
    return snapshot;
}

} // namespace kestrova::platform::linux_
