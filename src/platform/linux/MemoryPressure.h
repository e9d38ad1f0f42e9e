#pragma once

#include <QtGlobal>
#include <optional>
#include <string_view>

namespace kestrova::platform::linux_ {

// The stall averages of /proc/pressure/memory over the last 10 s, in percent of wall time.
struct MemoryStall {
    double someAvg10 = 0; // share of time at least one task waited for memory
    double fullAvg10 = 0; // share of time every runnable task waited for memory
};

// Thresholds of the memory-pressure level; see docs/linux-platform.md for why these values.
inline constexpr double kCriticalFullStall = 5.0;
inline constexpr double kWarningSomeStall = 10.0;
inline constexpr double kCriticalAvailableShare = 0.05;
inline constexpr double kWarningAvailableShare = 0.15;

// 1 normal, 2 warning, 4 critical, from the stall averages (when the kernel has them) and the
// share of memory still available. An unknown total leaves the share out.
qint64 memoryPressureLevel(const std::optional<MemoryStall>& stall, quint64 availableBytes,
                           quint64 totalBytes);

// Parses the text of /proc/pressure/memory; absent when it has no readable "some" line.
std::optional<MemoryStall> parseMemoryStall(std::string_view text);

} // namespace kestrova::platform::linux_
