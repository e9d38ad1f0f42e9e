/*
 * Reports the effective user id, which decides the process's permissions, by asking the system
 * anew on each call.
 */
#include "platform/UserIdentity.h"

#include <unistd.h>

namespace kestrova::platform {
namespace {

class PosixUserIdentity final : public UserIdentity {
public:
    unsigned effectiveUid() const override { return ::geteuid(); }
};

} // namespace

std::shared_ptr<UserIdentity> UserIdentity::makeDefault() {
    return std::make_shared<PosixUserIdentity>();
}

} // namespace kestrova::platform
