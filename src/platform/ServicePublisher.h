#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kestrova::platform {

// One DNS-SD service this program offers: instance name, type such as "_kestrova._tcp", the bound port;
// default domain, no TXT record.
struct ServiceOffer {
    QString name;
    QString type;
    quint16 port = 0;
};

// A live advertisement; destroying it withdraws the service.
class ServiceAdvertisement {
public:
    virtual ~ServiceAdvertisement() = default;
};

// Advertises services by DNS service discovery.
class ServicePublisher {
public:
    virtual ~ServicePublisher() = default;
    // Starts advertising; `failed` may be called later, on the main thread, with the system's text when the
    // advertisement is lost or cannot be made. The offer stays until the returned handle is destroyed.
    virtual std::unique_ptr<ServiceAdvertisement> advertise(const ServiceOffer& offer,
                                                            std::function<void(const QString&)> failed) = 0;

    static std::shared_ptr<ServicePublisher> makeDefault();
};

} // namespace kestrova::platform
