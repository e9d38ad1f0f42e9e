#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace kestrova::network {

// One end of a socket as the sampler reported it.
struct Endpoint {
    QString host;              // dotted quad, IPv6 text, "*" for a wildcard, or empty
    std::optional<qint64> port; // absent for a wildcard or an unreadable port

    // "*" for an empty host; IPv6 text in brackets; ":port" when there is one.
    QString display() const;

    bool operator==(const Endpoint&) const = default;
};

inline size_t qHash(const Endpoint& e, size_t seed = 0) {
    return qHashMulti(seed, e.host, e.port.has_value(), e.port.value_or(0));
}

} // namespace kestrova::network
