/*
 * Raises the soft open-file limit to the hard limit and returns the limits in force; a refused
 * raise returns the old ones, a failed read a default result.
 */
#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

namespace kestrova::platform {

OpenFileLimit raiseOpenFileLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return {};
    if (files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    return {static_cast<std::uint64_t>(files.rlim_cur), static_cast<std::uint64_t>(files.rlim_max)};
}

} // namespace kestrova::platform
