#pragma once

#include <span>
#include <string_view>

namespace kestrova::tracer {

enum class TrendDirection { rising, falling, steady };

// Whether a series (oldest first) is rising, falling or steady: the newest value against the mean of the
// older part, with a dead band of 5 % of `scale` so that noise on a chart reads as steady.
TrendDirection trendDirection(std::span<const double> values, double scale);

// "rising", "falling" or "steady".
std::string_view trendWord(TrendDirection direction);

} // namespace kestrova::tracer
