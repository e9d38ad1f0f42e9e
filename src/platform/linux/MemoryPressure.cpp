/*
 * Turns the kernel's stall text and the share of available memory into a pressure level.
 * parseMemoryStall() extracts the avg10 figures, and memoryPressureLevel() lets either signal
 * raise the level alone.
 */
#include "platform/linux/MemoryPressure.h"

#include <charconv>
#include <cmath>

namespace kestrova::platform::linux_ {

qint64 memoryPressureLevel(const std::optional<MemoryStall>& stall, quint64 availableBytes,
                           quint64 totalBytes) {
    const bool shareKnown = totalBytes > 0;
    const double share =
        shareKnown ? static_cast<double>(availableBytes) / static_cast<double>(totalBytes) : 1.0;
    // Critical is tested before warning because its limits lie inside the warning range. With no
    // stall data, 8% available misses 0.05 but is below 0.15, which gives 2.
    if ((stall && stall->fullAvg10 >= kCriticalFullStall) || (shareKnown && share < kCriticalAvailableShare))
        return 4;
    if ((stall && stall->someAvg10 >= kWarningSomeStall) || (shareKnown && share < kWarningAvailableShare))
        return 2;
    return 1;
}

namespace {

std::optional<double> avg10Of(std::string_view line) {
    const auto key = line.find("avg10=");
    if (key == std::string_view::npos) return std::nullopt;
    // The 6 skips "avg10=". Parsing stops at the first character that is not part of the number,
    // so "avg10=1.25 avg60=0.50" gives 1.25.
    const char* begin = line.data() + key + 6;
    const char* end = line.data() + line.size();
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr == begin || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

} // namespace

std::optional<MemoryStall> parseMemoryStall(std::string_view text) {
    std::optional<double> some;
    std::optional<double> full;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        if (line.starts_with("some "))
            some = avg10Of(line);
        else if (line.starts_with("full "))
            full = avg10Of(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    if (!some) return std::nullopt;
    // A missing or unreadable "full" line counts as no full stall.
    return MemoryStall{*some, full.value_or(0.0)};
}

} // namespace kestrova::platform::linux_
