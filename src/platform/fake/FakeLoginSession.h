#pragma once

#include "platform/LoginSession.h"

namespace kestrova::platform::fake {

// A login session whose leader tests set; none by default.
class FakeLoginSession final : public LoginSession {
public:
    std::optional<qint32> leader;
    std::optional<qint32> leaderPid() override { return leader; }
};

} // namespace kestrova::platform::fake
