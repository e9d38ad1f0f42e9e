/*
 * Turns raw sizes, rates, counts, prices, ages and dates into display texts. Byte texts first
 * bring their input into the signed 64-bit range, then pass through one of two shared formatters
 * that differ only in their base, 1000 or 1024, under a common lock. Age and relative-time texts
 * measure against the platform clock port, and both relative forms run the same routine with
 * different word tables. Absent or invalid dates, and non-finite prices, shares and latencies, end
 * in a fixed placeholder text.
 */
#include "core/Formatters.h"

#include "platform/Clock.h"
#include "platform/Port.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>

namespace kestrova::core {
namespace {

constexpr qint64 kMaxCount = std::numeric_limits<qint64>::max();
// 2^63 as a double: anything at or above it cannot be held by a signed 64-bit count.
constexpr double kCountLimit = 9223372036854775808.0;

// Byte-count text in the style desktop tools use: "0 bytes", "1 byte", "999 bytes", "12 KB", "1.5 MB",
// "2.05 GB". KB shows no decimals, MB one, GB and above two; trailing zeros are dropped. A value that
// rounds up to the next unit is shown in that unit ("1 MB", never "1,000 KB").
class ByteCountFormatter {
public:
    explicit ByteCountFormatter(double base) : base_(base) {}

    // The callers here pass counts from 0 up. With base 1000, 999,499 gives 999.499 and reads "999
    // KB", while 999,500 gives 999.5, rounds to 1000 and moves on to "1 MB".
    QString text(qint64 count) const {
        const QLocale locale;
        if (static_cast<double>(count) < base_) {
            return locale.toString(count) + (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
        }
        // The two arrays are read with the same index, so a new unit needs an entry in both.
        static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
        static constexpr std::array<int, 6> decimals{0, 1, 2, 2, 2, 2};
        double value = static_cast<double>(count) / base_;
        std::size_t unit = 0;
        // The bound on the index keeps the last unit from being passed. The largest signed 64-bit
        // count is about 9.2 EB in base 1000, so EB itself never overflows into a further unit.
        while (unit + 1 < units.size() && value >= base_) {
            value /= base_;
            ++unit;
        }
        if (unit + 1 < units.size() && rounded(value, decimals[unit]) >= base_) {
            value /= base_;
            ++unit;
        }
        return trimZeros(locale.toString(rounded(value, decimals[unit]), 'f', decimals[unit]), locale) +
               QLatin1Char(' ') + QLatin1String(units[unit]);
    }

private:
    // Scales, rounds to a whole number and scales back: 1.25 with one decimal becomes 12.5, then
    // 13, then 1.3.
    static double rounded(double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return roundHalfAwayFromZero(value * scale) / scale;
    }

    static QString trimZeros(QString text, const QLocale& locale) {
        const QString point = locale.decimalPoint();
        // Without a decimal point the zeros are part of the number: "120" for a KB figure must not
        // become "12".
        if (!text.contains(point)) return text;
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        // "2.00" has lost its zeros by now and stands as "2.", so the point goes too; "2.50"
        // stopped at "2.5".
        if (text.endsWith(point)) text.chop(point.size());
        return text;
    }

    double base_;
};

// The two shared formatters and the one lock held around every use of either.
std::mutex& byteFormatterLock() {
    static std::mutex lock;
    return lock;
}
const ByteCountFormatter& fileByteFormatter() {
    static const ByteCountFormatter formatter(1000.0);
    return formatter;
}
const ByteCountFormatter& memoryByteFormatter() {
    static const ByteCountFormatter formatter(1024.0);
    return formatter;
}

// Compared while still unsigned, because a value from 2^63 up would turn negative in the cast.
qint64 clampToCount(quint64 bytes) {
    return bytes > static_cast<quint64>(kMaxCount) ? kMaxCount : static_cast<qint64>(bytes);
}

// Rounded and held inside a signed 64-bit count; the caller has already excluded non-finite values.
qint64 roundedCount(double value) {
    const double r = roundHalfAwayFromZero(value);
    // Both limits are tested before the cast, since converting a double outside the target range
    // is undefined. The largest count has no exact double and would round up to 2^63, hence the
    // separate limit.
    if (r >= kCountLimit) return kMaxCount;
    if (r <= -kCountLimit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(r);
}

// Takes the formatter lock itself, so it must not be called with that lock held: the mutex is not
// recursive.
QString fileBytes(qint64 count) {
    std::lock_guard guard(byteFormatterLock());
    return fileByteFormatter().text(count);
}

QDateTime now() {
    return platform::port<platform::Clock>().now();
}

} // namespace

// Pushes the value away from zero by just under a half, then cuts the fraction: 2.5 gives 3 and
// -2.5 gives -3. NaN and infinities pass through, so callers that cast the result must exclude
// them first.
double roundHalfAwayFromZero(double value) {
    // The largest double below 0.5, so that 0.49999999999999994 itself does not round up.
    return std::trunc(value + std::copysign(0.49999999999999994, value));
}

QString formatBytes(quint64 bytes) {
    return fileBytes(clampToCount(bytes));
}

QString formatMemoryBytes(quint64 bytes) {
    const qint64 count = clampToCount(bytes);
    std::lock_guard guard(byteFormatterLock());
    return memoryByteFormatter().text(count);
}

QString formatByteRate(double bytesPerSecond) {
    const qint64 count =
        (std::isfinite(bytesPerSecond) && bytesPerSecond > 0) ? roundedCount(bytesPerSecond) : 0;
    return fileBytes(count) + QStringLiteral("/s");
}

QString formatCount(qint64 count) {
    // The magnitude as unsigned, so the smallest count has one too.
    const quint64 magnitude = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    const double value = static_cast<double>(count);
    // The unsigned magnitude picks the unit and the signed value is printed, so -1500 reads
    // "-1.5K".
    if (magnitude >= 1'000'000'000ULL) return QString::asprintf("%.1fB", value / 1e9);
    if (magnitude >= 1'000'000ULL) return QString::asprintf("%.1fM", value / 1e6);
    if (magnitude >= 1'000ULL) return QString::asprintf("%.1fK", value / 1e3);
    return QString::number(count);
}

QString formatPacketRate(double packetsPerSecond) {
    if (!std::isfinite(packetsPerSecond) || packetsPerSecond <= 0) return QStringLiteral("0 pkt/s");
    // Rates below one keep a decimal, so 0.3 does not round down to nothing; from one up they
    // become whole counts, and 1500 reads "1.5K pkt/s".
    if (packetsPerSecond < 1) return QString::asprintf("%.1f pkt/s", packetsPerSecond);
    return formatCount(roundedCount(packetsPerSecond)) + QStringLiteral(" pkt/s");
}

QString formatMoney(double dollars) {
    // Callers pass finite amounts; anything else has no honest price to show.
    if (!std::isfinite(dollars)) return QStringLiteral("—");
    if (dollars == 0) return QStringLiteral("$0");
    if (dollars < 0.01) return QString::asprintf("$%.4f", dollars);
    if (dollars < 100) return QString::asprintf("$%.2f", dollars);
    const QLocale locale;
    const double rounded = roundHalfAwayFromZero(dollars);
    // Too large for the integer cast below, so it is printed from the double. Only amounts from
    // 100 up get here, so no lower limit is needed.
    if (rounded >= kCountLimit) return QLatin1Char('$') + locale.toString(rounded, 'f', 0);
    return QLatin1Char('$') + locale.toString(static_cast<qlonglong>(rounded));
}

QString formatShare(std::optional<double> fraction) {
    if (!fraction || !std::isfinite(*fraction)) return QStringLiteral("—");
    // An exact zero skips this and reads "0.0%", which keeps nothing at all apart from a very
    // small share such as 0.0004.
    if (*fraction > 0 && *fraction < 0.001) return QStringLiteral("<0.1%");
    return QString::asprintf("%.1f%%", *fraction * 100);
}

QString formatLatency(std::optional<double> milliseconds) {
    if (!milliseconds || !std::isfinite(*milliseconds) || *milliseconds < 0) return QStringLiteral("—");
    if (*milliseconds < 1) return QString::asprintf("%.2f ms", *milliseconds);
    return QString::asprintf("%.1f ms", *milliseconds);
}

QString formatTemperature(double celsius, const QString& unit) {
    const double value = unit == QLatin1String("F") ? celsius * 9 / 5 + 32 : celsius;
    return QString::asprintf("%.1f°", value) + unit;
}

QString formatAgeInDays(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return QStringLiteral("Unknown");
    // Fractional days, so 45 days read "1.5 months". A date in the future gives a negative age and
    // reads "Today".
    const double days = static_cast<double>(date->msecsTo(now())) / 1000.0 / 86400.0;
    if (days < 1) return QStringLiteral("Today");
    if (days < 30) return QString::asprintf("%.0f days", days);
    return QString::asprintf("%.1f months", days / 30);
}

namespace {

struct TimeUnit {
    qint64 seconds;
    const char* one;
    const char* many;
};

// Whole units, truncated, in the largest unit that is not zero: 90 minutes ago reads "1 hr. ago".
QString relativeTime(const std::optional<QDateTime>& date, const std::array<TimeUnit, 7>& units) {
    if (!date || !date->isValid()) return QStringLiteral("never");
    // Positive for the past, negative for the future. The division drops the part below a second
    // on either side, so half a second reads "now".
    const qint64 seconds = date->msecsTo(now()) / 1000;
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    // Relies on the table running from the largest unit to the smallest and ending at one second.
    // Ten days are 864,000 seconds: no year or month fits, one week does, and the rest is dropped.
    for (const TimeUnit& unit : units) {
        const qint64 count = magnitude / unit.seconds;
        if (count == 0) continue;
        const QString amount =
            QLocale().toString(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? unit.one : unit.many);
        return seconds >= 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("now");
}

} // namespace

QString formatRelativeTime(const std::optional<QDateTime>& date) {
    // Months and years have fixed lengths of 30 and 365 days, so 364 days ago reads "12 mo. ago".
    static constexpr std::array<TimeUnit, 7> units{{
        {365 * 86400, "yr.", "yr."},
        {30 * 86400, "mo.", "mo."},
        {7 * 86400, "wk.", "wk."},
        {86400, "day", "days"},
        {3600, "hr.", "hr."},
        {60, "min.", "min."},
        {1, "sec.", "sec."},
    }};
    return relativeTime(date, units);
}

QString formatRelativeTimeFull(const std::optional<QDateTime>& date) {
    // The same units and truncation as the abbreviated form, so both agree on the number.
    static constexpr std::array<TimeUnit, 7> units{{
        {365 * 86400, "year", "years"},
        {30 * 86400, "month", "months"},
        {7 * 86400, "week", "weeks"},
        {86400, "day", "days"},
        {3600, "hour", "hours"},
        {60, "minute", "minutes"},
        {1, "second", "seconds"},
    }};
    return relativeTime(date, units);
}

QString formatDate(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return QStringLiteral("—");
    // Converted to local time before the day is taken, as an instant near midnight can fall on
    // another day in its own time zone.
    return QLocale().toString(date->toLocalTime().date(), QLocale::ShortFormat);
}

QString formatBatteryCharge(const BatteryStatus& battery) {
    const QString percent = QString::number(battery.percent) + QLatin1Char('%');
    if (const auto remaining = battery.timeRemainingText())
        return percent + QStringLiteral(" · ") + *remaining;
    return percent;
}

} // namespace kestrova::core
