/*
 * Builds the printable text of a socket end.
 */
#include "network/Endpoint.h"

namespace kestrova::network {

QString Endpoint::display() const {
    QString text = host.isEmpty() ? QStringLiteral("*") : host;
    // Brackets keep the port's colon apart from the address's own: "::1" with port 80 gives
    // "[::1]:80".
    if (text.contains(QLatin1Char(':'))) text = QLatin1Char('[') + text + QLatin1Char(']');
    if (port) text += QLatin1Char(':') + QString::number(*port);
    return text;
}

} // namespace kestrova::network
