#pragma once

#include "platform/SocketSampleSource.h"
#include "platform/linux/SockDiagSockets.h"

#include <mutex>

namespace kestrova::platform::linux_ {

// The machine's sockets in the monitor's row shape, read by one SockDiagSockets that stays open (its
// destroy groups carry closed sockets' counts) from the first sample on.
class SockDiagSocketSampleSource final : public SocketSampleSource {
public:
    explicit SockDiagSocketSampleSource(QString root = QStringLiteral("/"), bool useSockDiag = true);
    ~SockDiagSocketSampleSource() override;

    SocketSampleResult sample() override;

    // The kernel's TCP state number as the row's state; none for 0 and for numbers this build does not know.
    static SocketSample::State tcpState(int kernelState);

    // One snapshot as rows: a process row per owner, a socket row per socket, keys unique per socket.
    static SocketSample toSample(const SocketSnapshot& snapshot);

private:
    std::mutex mutex_; // the reader is not for concurrent use
    SockDiagSockets reader_;
    bool opened_ = false;
};

} // namespace kestrova::platform::linux_
