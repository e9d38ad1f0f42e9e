#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>

namespace kestrova::core {

enum class TrendDirection { rising, falling, steady };

// Whether a series (oldest first) is rising, falling or steady: the newest value against the mean of the
// older part, with a dead band of 5 % of `scale` so that noise on a chart reads as steady.
inline TrendDirection trendDirection(std::span<const double> values, double scale) {
    const std::size_t n = values.size();
    if (n < 2 || !(scale > 0)) return TrendDirection::steady;

    // The newest half is the recent window; short series compare the newest value with all the others.
    const std::size_t recent = n < 4 ? 1 : n / 2;
    const std::size_t older = n - recent;
    double sum = 0;
    for (std::size_t i = 0; i < older; ++i) sum += values[i];
    const double delta = values[n - 1] - sum / static_cast<double>(older);

    if (!std::isfinite(delta)) return TrendDirection::steady;
    const double threshold = 0.05 * scale;
    if (delta > threshold) return TrendDirection::rising;
    if (delta < -threshold) return TrendDirection::falling;
    return TrendDirection::steady;
}

// "rising", "falling" or "steady".
inline std::string_view trendWord(TrendDirection direction) {
    switch (direction) {
    case TrendDirection::rising: return "rising";
    case TrendDirection::falling: return "falling";
    case TrendDirection::steady: break;
    }
    return "steady";
}

} // namespace kestrova::core
