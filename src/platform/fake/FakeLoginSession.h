#pragma once

#include "platform/LoginSession.h"

namespace kestrova::platform::fake {

// A login session whose leader tests set; none by default.
class FakeLoginSession final : public LoginSession {
public:
    std::optional<qint32> leader;
    int asked = 0;
    std::optional<qint32> leaderPid() override {
        ++asked;
        return leader;
    }
};

} // namespace kestrova::platform::fake
