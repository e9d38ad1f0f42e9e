#pragma once

#include <cstdint>

namespace kestrova::platform {

struct OpenFileLimit {
    std::uint64_t soft = 0;
    std::uint64_t hard = 0;
};

// Raises the process's soft limit on open files to its hard limit, as desktop programs do at start: the
// usual soft limit of 1,024 only protects programs that wait on select(), and this one polls. Returns the
// limits in force afterwards (zeros when they cannot be read).
OpenFileLimit raiseOpenFileLimit();

} // namespace kestrova::platform
