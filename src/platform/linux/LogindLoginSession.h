#pragma once

#include "platform/LoginSession.h"

#include <QDBusConnection>
#include <QString>

namespace kestrova::platform::linux_ {

// logind's Session.Leader of the session named by $XDG_SESSION_ID (logind's "auto" session, the
// caller's own, when the variable is unset), read over the given bus (the system bus in the program).
// A session keeps its leader for life, so the first answer is kept.
class LogindLoginSession final : public LoginSession {
public:
    LogindLoginSession(QDBusConnection bus, QString sessionId);
    std::optional<qint32> leaderPid() override;

private:
    std::optional<QString> sessionPath();

    QDBusConnection bus_;
    QString sessionId_;
    std::optional<qint32> leader_;
};

} // namespace kestrova::platform::linux_
