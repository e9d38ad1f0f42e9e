#pragma once

#include <memory>

namespace kestrova::platform {

// Who the program runs as. The trash guards refuse everything for the superuser.
class UserIdentity {
public:
    virtual ~UserIdentity() = default;
    virtual unsigned effectiveUid() const = 0;

    static std::shared_ptr<UserIdentity> makeDefault();
};

} // namespace kestrova::platform
