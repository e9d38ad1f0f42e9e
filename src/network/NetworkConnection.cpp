/*
 * Derives the resent fraction of a socket's sent bytes.
 */
#include "network/NetworkConnection.h"

#include <algorithm>

namespace kestrova::network {

double NetworkConnection::retransmitShare() const {
    if (!retransmittedBytes || bytesOut == 0) return 0;
    // 500 resent of 2000 gives 0.25; more resent than sent is capped at 1.
    return std::min(1.0, static_cast<double>(*retransmittedBytes) / static_cast<double>(bytesOut));
}

} // namespace kestrova::network
