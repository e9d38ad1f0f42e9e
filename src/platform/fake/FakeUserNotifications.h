#pragma once

#include "platform/UserNotifications.h"

#include <QList>

namespace kestrova::platform::fake {

// Keeps every posted notification, in order.
class FakeUserNotifications final : public UserNotifications {
public:
    QList<Content> posted;
    void post(const Content& content) override { posted.append(content); }
};

} // namespace kestrova::platform::fake
