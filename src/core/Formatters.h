#pragma once

#include "core/BatteryStatus.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kestrova::core {

// The one family of number texts every view uses, so a size, rate, price, age or temperature reads the
// same everywhere. All are safe to call from any thread and never fail. Byte counts, money grouping and
// dates follow the default QLocale; the fixed printf-style texts always use "." as the decimal point.

// Sizes on disk, transferred amounts: decimal units (1 KB = 1,000 bytes).
QString formatBytes(quint64 bytes);
// Amounts of memory: binary units (1 KB = 1,024 bytes), labelled KB, MB, GB as desktop tools do.
QString formatMemoryBytes(quint64 bytes);
// As formatBytes, with "/s"; zero, negative and non-finite rates read as 0.
QString formatByteRate(double bytesPerSecond);
// 999, 1.0K, 1.2M, 3.4B (the sign is kept).
QString formatCount(qint64 count);
QString formatPacketRate(double packetsPerSecond);
// US dollars: "$0", "$0.0040", "$12.50", "$1,235".
QString formatMoney(double dollars);
// A fraction (1.0 = 100 %): "25.0%", "<0.1%", "—" when absent.
QString formatShare(std::optional<double> fraction);
QString formatLatency(std::optional<double> milliseconds);
// Converts to Fahrenheit only for the unit text "F" exactly.
QString formatTemperature(double celsius, const QString& unit);
// "Today", "12 days", "2.5 months", "Unknown".
QString formatAgeInDays(const std::optional<QDateTime>& date);
// "5 min. ago", "in 2 hr.", "now", "never".
QString formatRelativeTime(const std::optional<QDateTime>& date);
// The same in whole words: "3 months ago", "1 day ago", "in 2 hours", "now", "never".
QString formatRelativeTimeFull(const std::optional<QDateTime>& date);
// The locale's short date, no time; "—" when absent.
QString formatDate(const std::optional<QDateTime>& date);
// "80%" or "80% · 1:35 to full".
QString formatBatteryCharge(const BatteryStatus& battery);

// Halves away from zero, as every rounded figure above.
double roundHalfAwayFromZero(double value);

} // namespace kestrova::core
