#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::aiusage {

// The system's name lookups, behind an interface so tests answer them. Both calls block; the connection
// watcher makes them on the thread pool, one after another.
class AddressResolver {
public:
    virtual ~AddressResolver() = default;
    // Every numeric address a host name resolves to (duplicates kept); empty on failure.
    virtual QStringList resolveHost(const QString& host) = 0;
    // The name a numeric address resolves back to; nothing when it has none.
    virtual std::optional<QString> reverseLookup(const QString& address) = 0;
};

// getaddrinfo and getnameinfo.
class SystemAddressResolver : public AddressResolver {
public:
    QStringList resolveHost(const QString& host) override;
    std::optional<QString> reverseLookup(const QString& address) override;
};

} // namespace kestrova::aiusage
