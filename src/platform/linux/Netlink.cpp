/*
 * Sends netlink dump requests and takes the replies apart. NetlinkSocket::dump() numbers a
 * request, sends it and passes each received buffer to walkNetlinkMessages(), which hands matching
 * data messages to the caller's handler and reports whether to read on. A handler can then split a
 * message's payload with walkAttributes(). The socket must be opened before a dump, and sequence_
 * ties replies to the latest request.
 */
#include "platform/linux/Netlink.h"

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace kestrova::platform::linux_ {

NetlinkWalk walkNetlinkMessages(const void* data, std::size_t length, quint32 sequence,
                                const std::function<bool(const nlmsghdr&)>& onMessage, int& error) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t offset = 0;
    // offset stays at or below length, so this unsigned subtraction cannot wrap.
    while (length - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        // The header is copied out because the buffer carries no alignment guarantee.
        std::memcpy(&header, bytes + offset, sizeof header);
        // A length below the header size could stop the walk from advancing, and one beyond the
        // rest of the buffer would read past its end.
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > length - offset) {
            error = EBADMSG;
            return NetlinkWalk::failed;
        }
        if (header.nlmsg_seq == sequence) {
            if (header.nlmsg_type == NLMSG_DONE) return NetlinkWalk::done;
            if (header.nlmsg_type == NLMSG_ERROR) {
                nlmsgerr err{};
                if (header.nlmsg_len < NLMSG_LENGTH(sizeof(int))) {
                    error = EBADMSG;
                } else {
                    std::memcpy(&err.error, bytes + offset + NLMSG_HDRLEN, sizeof(int));
                    // The kernel sends errno values negated: -1 becomes 1 (EPERM). A positive
                    // value is not a valid reply and counts as damage.
                    error = err.error < 0 ? -err.error : (err.error == 0 ? 0 : EBADMSG);
                }
                // An acknowledgement (error 0) ends a request without a dump.
                return error == 0 ? NetlinkWalk::done : NetlinkWalk::failed;
            }
            // Types below NLMSG_MIN_TYPE are netlink control messages and carry no data for the
            // handler.
            if (header.nlmsg_type >= NLMSG_MIN_TYPE) {
                // The handler reads the message through a properly aligned copy.
                std::vector<unsigned char> copy(bytes + offset, bytes + offset + header.nlmsg_len);
                if (!onMessage(*reinterpret_cast<const nlmsghdr*>(copy.data()))) {
                    error = EBADMSG;
                    return NetlinkWalk::failed;
                }
            }
        }
        // Messages start on 4-byte boundaries, so a length of 21 advances by 24. The last one may
        // lack its padding, which is why a step reaching or passing the end finishes the buffer
        // normally.
        const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
        if (step >= length - offset) return NetlinkWalk::more;
        offset += step;
    }
    // Leftover bytes too few for a header mean the buffer was cut or damaged.
    if (offset != length) {
        error = EBADMSG;
        return NetlinkWalk::failed;
    }
    return NetlinkWalk::more;
}

bool walkAttributes(const void* data, std::size_t length,
                    const std::function<void(quint16, const void*, std::size_t)>& f) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t offset = 0;
    while (length - offset >= sizeof(nlattr)) {
        nlattr attribute;
        std::memcpy(&attribute, bytes + offset, sizeof attribute);
        if (attribute.nla_len < sizeof(nlattr) || attribute.nla_len > length - offset) return false;
        // The mask strips the nested and byte-order flag bits, so the callback can compare plain
        // attribute numbers. The payload pointer leads into the caller's buffer and is valid only
        // as long as that is.
        f(static_cast<quint16>(attribute.nla_type & NLA_TYPE_MASK), bytes + offset + NLA_HDRLEN,
          attribute.nla_len - NLA_HDRLEN);
        const std::size_t step = NLA_ALIGN(attribute.nla_len);
        if (step >= length - offset) return true;
        offset += step;
    }
    return offset == length;
}

NetlinkSocket::~NetlinkSocket() {
    if (fd_ >= 0) ::close(fd_);
}

NetlinkSocket::NetlinkSocket(NetlinkSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), sequence_(other.sequence_) {}

NetlinkSocket& NetlinkSocket::operator=(NetlinkSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        // The source is left with -1, so only one object closes the descriptor.
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        sequence_ = other.sequence_;
    }
    return *this;
}

bool NetlinkSocket::open(int protocol, quint32 groups, bool nonBlocking) {
    const int type = SOCK_RAW | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    const int fd = ::socket(AF_NETLINK, type, protocol);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // errno is saved before close, which may overwrite it.
        error_ = errno;
        ::close(fd);
        return false;
    }
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // The previous socket is closed only once the new one is bound, so a failed open leaves it
    // usable.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    error_ = 0;
    return true;
}

// The request must be writable and begin with an nlmsghdr whose other fields the caller has filled
// in. Errors are returned directly and do not change error().
int NetlinkSocket::dump(void* request, std::size_t length, const std::function<bool(const nlmsghdr&)>& onMessage,
                        std::chrono::milliseconds deadline) {
    if (fd_ < 0) return EBADF;
    auto* header = static_cast<nlmsghdr*>(request);
    // A fresh number for each request lets the walker skip late replies to an earlier dump that
    // ended early.
    header->nlmsg_seq = ++sequence_;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(fd_, request, length, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return errno;
    if (static_cast<std::size_t>(sent) != length) return EIO;

    const auto end = std::chrono::steady_clock::now() + deadline;
    std::vector<unsigned char> buffer(64 * 1024);
    while (true) {
        // The deadline is checked between receives, so a blocking receive can overrun it by up to
        // its own time-out.
        if (std::chrono::steady_clock::now() > end) return ETIMEDOUT;
        sockaddr_nl sender{};
        socklen_t senderLength = sizeof sender;
        iovec io{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = senderLength;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(fd_, &message, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // EAGAIN is the 2 s receive time-out.
            return errno == EAGAIN || errno == EWOULDBLOCK ? ETIMEDOUT : errno;
        }
        if (got == 0) return EIO;
        // A datagram larger than the buffer has lost its tail, so the dump cannot be completed.
        if (message.msg_flags & MSG_TRUNC) return EMSGSIZE;
        // Only the kernel answers dumps; anything else on this socket is not ours to trust.
        if (message.msg_namelen < sizeof(sockaddr_nl) || sender.nl_pid != 0) continue;
        int error = 0;
        switch (walkNetlinkMessages(buffer.data(), static_cast<std::size_t>(got), sequence_, onMessage, error)) {
        case NetlinkWalk::more: break;
        case NetlinkWalk::done: return 0;
        case NetlinkWalk::failed: return error ? error : EBADMSG;
        }
    }
}

std::string errnoText(int error) {
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which may not be the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace kestrova::platform::linux_
