#include "platform/ServicePublisher.h"

namespace kestrova::platform {
namespace {

// Until the Avahi publisher lands the fleet server is reachable at its port but not advertised.
class UnadvertisedServicePublisher final : public ServicePublisher {
public:
    std::unique_ptr<ServiceAdvertisement> advertise(const ServiceOffer&,
                                                    std::function<void(const QString&)>) override {
        return std::make_unique<ServiceAdvertisement>();
    }
};

} // namespace

std::shared_ptr<ServicePublisher> ServicePublisher::makeDefault() {
    return std::make_shared<UnadvertisedServicePublisher>();
}

} // namespace kestrova::platform
