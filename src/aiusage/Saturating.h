#pragma once

#include <cstdint>
#include <limits>

namespace kestrova::aiusage {

// Token sums never wrap: a transcript can hold any number, and a wrapped tally would be saved and
// re-read on every launch.
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

} // namespace kestrova::aiusage
