/*
 * Advertises in memory: advertising stores a shared entry in a list and returns a handle that
 * shares it, and destroying the handle takes the entry out again. The handle points back at its
 * publisher, so the publisher must outlive the handles it gave out.
 */
#pragma once

#include "platform/ServicePublisher.h"

#include <QList>
#include <memory>

namespace kestrova::platform::fake {

// Keeps the offers that are being advertised; `fail` reports a loss to every live advertisement.
class FakeServicePublisher final : public ServicePublisher {
public:
    struct Entry {
        ServiceOffer offer;
        std::function<void(const QString&)> failed;
    };

    std::unique_ptr<ServiceAdvertisement> advertise(const ServiceOffer& offer,
                                                    std::function<void(const QString&)> failed) override {
        auto entry = std::make_shared<Entry>(Entry{offer, std::move(failed)});
        live_.append(entry);
        return std::make_unique<Handle>(this, entry);
    }

    QList<ServiceOffer> offers() const {
        QList<ServiceOffer> list;
        for (const auto& entry : live_) list.append(entry->offer);
        return list;
    }
    void fail(const QString& message) {
        // Loops over a copy, since a callback may drop its advertisement and so change the live
        // list; the copy also keeps the entries alive meanwhile.
        const auto live = live_;
        for (const auto& entry : live)
            if (entry->failed) entry->failed(message);
    }

private:
    struct Handle final : ServiceAdvertisement {
        Handle(FakeServicePublisher* owner, std::shared_ptr<Entry> entry) : owner(owner), entry(std::move(entry)) {}
        // Compares pointers, so two advertisements with equal offers stay distinct.
        ~Handle() override { owner->live_.removeOne(entry); }
        FakeServicePublisher* owner;
        std::shared_ptr<Entry> entry;
    };
    QList<std::shared_ptr<Entry>> live_;
};

} // namespace kestrova::platform::fake
