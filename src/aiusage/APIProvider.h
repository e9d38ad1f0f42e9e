#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrova::aiusage {

struct APIProviderDomainRow;
struct APIProviderHostRow;
struct APIProviderBlockRow;

// A recognised outside party of a live connection: AI model providers and the general cloud and
// developer services their clients also talk to.
struct APIProvider {
    QString name;
    QString symbol;
    bool isAI = false;
    bool operator==(const APIProvider&) const = default;

    using DomainRow = APIProviderDomainRow;
    using HostRow = APIProviderHostRow;
    using BlockRow = APIProviderBlockRow;

    // Searched by host name, longest matching domain first.
    static const QList<DomainRow>& domainTable();
    // Host names resolved forward to learn the providers' addresses.
    static const QList<HostRow>& knownAPIHosts();
    // IPv4 blocks searched by address.
    static const QList<BlockRow>& addressBlocks();

    // The provider whose domain is the host or its whole trailing labels; case-insensitive.
    static std::optional<APIProvider> forHost(const QString& host);
    // Four decimal parts 0…255 (empty parts between dots dropped), first part in the top byte.
    static std::optional<quint32> parseIPv4(const QString& text);
    // The provider of the first block holding the IPv4 address; nothing for IPv6 or a name.
    static std::optional<APIProvider> forAddress(const QString& address);
};

struct APIProviderDomainRow {
    QString domain;
    APIProvider provider;
};
struct APIProviderHostRow {
    QString host;
    APIProvider provider;
};
struct APIProviderBlockRow {
    QString block; // "a.b.c.d/len"
    APIProvider provider;
};

} // namespace kestrova::aiusage
