#pragma once

// Raw netlink plumbing shared by the link and socket readers: one request, replies read until the dump
// ends, every length checked before a field is read. The walkers are pure so that tests can feed them
// hand-built buffers.

#include <QtGlobal>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

struct nlmsghdr;

namespace kestrova::platform::linux_ {

// How a buffer of replies to one dump ended.
enum class NetlinkWalk {
    more,   // every message read; the dump goes on in the next buffer
    done,   // NLMSG_DONE seen
    failed, // NLMSG_ERROR, a damaged message, or the handler refused one
};

// Walks the messages of one received buffer. Messages of another sequence are stale replies and are
// skipped. `error` receives the kernel's errno of an NLMSG_ERROR, or EBADMSG for a damaged buffer.
NetlinkWalk walkNetlinkMessages(const void* data, std::size_t length, quint32 sequence,
                                const std::function<bool(const nlmsghdr&)>& onMessage, int& error);

// Calls f(type, payload, payloadLength) for each attribute of a packed attribute list (rtattr and
// nlattr share one layout). False when the list is damaged (an attribute shorter than its header or
// running past the end); the attributes before the damage have been passed on.
bool walkAttributes(const void* data, std::size_t length,
                    const std::function<void(quint16 type, const void* payload, std::size_t size)>& f);

// A netlink socket of one protocol, closed on destruction.
class NetlinkSocket {
public:
    NetlinkSocket() = default;
    ~NetlinkSocket();
    NetlinkSocket(NetlinkSocket&& other) noexcept;
    NetlinkSocket& operator=(NetlinkSocket&& other) noexcept;
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // Opens and binds; `groups` is the multicast group mask to join. False with errno kept in error().
    bool open(int protocol, quint32 groups = 0, bool nonBlocking = false);
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int error() const { return error_; }

    // Sends one request (its nlmsg_seq is set here) and reads replies until the dump ends, each recv
    // bounded by a 2 s time-out and the whole dump by `deadline`. 0 on success, else an errno.
    int dump(void* request, std::size_t length, const std::function<bool(const nlmsghdr&)>& onMessage,
             std::chrono::milliseconds deadline = std::chrono::seconds(10));

private:
    int fd_ = -1;
    int error_ = 0;
    quint32 sequence_ = 0;
};

// errno as text ("Operation not permitted").
std::string errnoText(int error);

} // namespace kestrova::platform::linux_
