#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

namespace kestrova::network {

namespace tcp_state {
Q_NAMESPACE
// A socket's state. `none`: no state reported (stateless sockets, an empty field); `unknown`: a state
// text that is not recognised.
enum class TCPState {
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
Q_ENUM_NS(TCPState)

// The state column of a socket line: trimmed of spaces and tabs, compared without case.
TCPState parse(QStringView text);
QString label(TCPState state);
QString rawValue(TCPState state);
} // namespace tcp_state
using tcp_state::TCPState;

} // namespace kestrova::network
