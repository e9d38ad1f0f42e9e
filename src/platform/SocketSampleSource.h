#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::platform {

// One sample of the machine's sockets and their owning processes, in the shape of the per-process
// traffic listing: process rows and socket rows, each socket attributed to one process row by pid.
struct SocketSample {
    Q_GADGET
public:
    enum class Protocol { tcp, udp, quic, icmp, other };
    // A socket's state. `none`: no state reported (stateless sockets, an empty field); `unknown`: a state
    // text that is not recognised. Its stored form is the case name.
    enum class State {
        none,
        established,
        listen,
        synSent,
        synReceived,
        finWait,
        closeWait,
        closing,
        timeWait,
        lastAck,
        closed,
        unknown
    };
    Q_ENUM(State)
    struct End {
        QString host;               // numeric address, "*" for a wildcard
        std::optional<qint64> port; // absent for a wildcard
    };
    struct Process {
        QString key;  // "<name>.<pid>"
        QString name;
        qint32 pid = 0;
        quint64 bytesIn = 0;
        quint64 bytesOut = 0;
        std::optional<quint64> duplicateBytes;
        std::optional<quint64> outOfOrderBytes;
        std::optional<quint64> retransmittedBytes; // absent: the socket rows' sum stands
    };
    struct Socket {
        QString key; // "<pid>|<token>#<socket cookie>", unique within a sample and stable per socket
        qint32 pid = 0;
        QString processName;
        Protocol proto = Protocol::other;
        bool isIPv6 = false;
        End local;
        End remote;
        std::optional<QString> interfaceName;
        State state = State::none;
        quint64 bytesIn = 0; // 0 where the kernel keeps no count (UDP)
        quint64 bytesOut = 0;
        std::optional<quint64> duplicateBytes;
        std::optional<quint64> outOfOrderBytes;
        std::optional<quint64> retransmittedBytes;
        std::optional<double> roundTripMillis;
        std::optional<QString> congestionAlgorithm;
    };

    std::vector<Process> processes;
    std::vector<Socket> sockets;
};

// A sample, or what kept it from being taken ("Socket statistics are unavailable: …").
struct SocketSampleResult {
    std::optional<SocketSample> sample;
    QString error; // set when sample is absent
};

// The machine's sockets. `sample` runs off the main thread, one call at a time, and should return within
// a few seconds; the caller gives up waiting after its own deadline.
class SocketSampleSource {
public:
    virtual ~SocketSampleSource() = default;
    virtual SocketSampleResult sample() = 0;

    static std::shared_ptr<SocketSampleSource> makeDefault();
};

} // namespace kestrova::platform
