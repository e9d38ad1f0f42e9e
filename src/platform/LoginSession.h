#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The login session this program runs in, as the login manager keeps it.
class LoginSession {
public:
    virtual ~LoginSession() = default;
    // The process that leads the session (ending it ends the session); absent when no login manager
    // answers. Main thread only.
    virtual std::optional<qint32> leaderPid() = 0;

    static std::shared_ptr<LoginSession> makeDefault();
};

} // namespace kestrova::platform
