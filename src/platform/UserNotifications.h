#pragma once

#include <QString>
#include <memory>

namespace kestrova::platform {

// Posts the program's notifications to the desktop. A notification posted again under the same
// identifier replaces the one on screen rather than adding another.
class UserNotifications {
public:
    struct Content {
        QString identifier; // unique per alert; a later post with the same one replaces it
        QString title;
        QString subtitle;
        QString body;
        bool critical = false; // shown as urgent, with the desktop's alert sound
        bool operator==(const Content&) const = default;
    };

    virtual ~UserNotifications() = default;
    // Delivered at once; never blocks, and errors are not reported.
    virtual void post(const Content& content) = 0;

    static std::shared_ptr<UserNotifications> makeDefault();
};

} // namespace kestrova::platform
