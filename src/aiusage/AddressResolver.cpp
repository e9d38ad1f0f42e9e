/*
 * Answers forward and reverse name lookups with the blocking system calls, for IPv4 and IPv6
 * alike. Both directions turn text into a getaddrinfo chain, read it back through getnameinfo and
 * free the chain before returning.
 */
#include "aiusage/AddressResolver.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace kestrova::aiusage {
namespace {

// Up to the first zero byte, as UTF-8 with replacement characters.
QString textOf(const char* buffer) { return QString::fromUtf8(buffer); }

} // namespace

QStringList SystemAddressResolver::resolveHost(const QString& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* chain = nullptr;
    const QByteArray name = host.toUtf8();
    if (getaddrinfo(name.constData(), nullptr, &hints, &chain) != 0) return {};
    QStringList out;
    for (addrinfo* a = chain; a; a = a->ai_next) {
        char buffer[1025] = {};
        if (getnameinfo(a->ai_addr, a->ai_addrlen, buffer, sizeof buffer, nullptr, 0, NI_NUMERICHOST) == 0) {
            const QString text = textOf(buffer);
            if (!text.isEmpty()) out.append(text);
        }
    }
    freeaddrinfo(chain);
    return out;
}

std::optional<QString> SystemAddressResolver::reverseLookup(const QString& address) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Accepts numeric text only, so a host name passed by mistake fails here instead of starting a
    // forward lookup.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* chain = nullptr;
    const QByteArray text = address.toUtf8();
    if (getaddrinfo(text.constData(), nullptr, &hints, &chain) != 0) return std::nullopt;
    if (!chain) return std::nullopt;
    char buffer[1025] = {};
    std::optional<QString> name;
    // NI_NAMEREQD makes an address without a name fail; otherwise its numeric text would come back
    // as if it were the name.
    if (getnameinfo(chain->ai_addr, chain->ai_addrlen, buffer, sizeof buffer, nullptr, 0, NI_NAMEREQD) == 0) {
        const QString found = textOf(buffer);
        if (!found.isEmpty()) name = found;
    }
    freeaddrinfo(chain);
    return name;
}

} // namespace kestrova::aiusage
