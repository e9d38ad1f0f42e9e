#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::platform {

// One service instance a DNS-SD browser lists. `interfaceIndex`, `protocol` and `domain` are what a
// resolve needs to find it again; `local` is set where the daemon flags it as this computer's own.
struct BrowsedService {
    QString name;
    QString type;
    QString domain;
    int interfaceIndex = -1;
    int protocol = -1;
    bool local = false;

    bool operator==(const BrowsedService&) const = default;
};

// A running browse; destroying it stops the browse and its callbacks.
class ServiceBrowse {
public:
    virtual ~ServiceBrowse() = default;
};

// Browses for one DNS-SD service type in the default domains.
class ServiceBrowser {
public:
    virtual ~ServiceBrowser() = default;
    // `changed` receives the whole current set each time it changes; `failed` the daemon's text when the
    // browse cannot be made or is lost. Both run on the main thread, never from inside browse().
    virtual std::unique_ptr<ServiceBrowse> browse(const QString& type,
                                                  std::function<void(const QList<BrowsedService>&)> changed,
                                                  std::function<void(const QString&)> failed) = 0;

    static std::shared_ptr<ServiceBrowser> makeDefault();
};

struct ResolvedService {
    QHostAddress address;
    quint16 port = 0;
};

// Finds the address and port of a listed service.
class ServiceResolver {
public:
    virtual ~ServiceResolver() = default;
    // `done` runs once on the main thread, never from inside resolve(), within `budgetMillis`; not at all once
    // `context` is gone. Nothing means the service could not be resolved in time.
    virtual void resolve(const BrowsedService& service, int budgetMillis, QObject* context,
                         std::function<void(std::optional<ResolvedService>)> done) = 0;

    static std::shared_ptr<ServiceResolver> makeDefault();
};

} // namespace kestrova::platform
