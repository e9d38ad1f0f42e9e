#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The program's own "open at login" entry (an XDG autostart entry on Linux).
class LoginItems {
public:
    enum class Status { enabled, notRegistered, requiresApproval, notFound };

    virtual ~LoginItems() = default;
    virtual Status status() const = 0;
    // Absent on success, else the failure's message.
    virtual std::optional<QString> registerMain() = 0;
    virtual std::optional<QString> unregisterMain() = 0;

    static std::shared_ptr<LoginItems> makeDefault();
};

} // namespace kestrova::platform
