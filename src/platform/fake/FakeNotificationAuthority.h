#pragma once

#include "platform/NotificationAuthority.h"

namespace kestrova::platform::fake {

// Answers every request at once with `granted`; counts the requests.
class FakeNotificationAuthority final : public NotificationAuthority {
public:
    bool granted = true;
    int requests = 0;
    void requestAuthorization(std::function<void(bool)> done) override {
        ++requests;
        if (done) done(granted);
    }
};

} // namespace kestrova::platform::fake
