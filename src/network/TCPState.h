#pragma once

#include "platform/SocketSampleSource.h"

#include <QString>
#include <QStringView>

namespace kestrova::network {

// A socket's state: the platform's own, so a sampled socket's state needs no translation.
using TCPState = platform::SocketSample::State;

namespace tcp_state {
// The state column of a socket line: trimmed of spaces and tabs, compared without case.
TCPState parse(QStringView text);
QString label(TCPState state);
QString rawValue(TCPState state);
} // namespace tcp_state

} // namespace kestrova::network
