#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace kestrova::core {

// Dates in every state file and wire record: RFC 3339 internet date-times. Qt's own ISO parser
// accepts far more (missing seconds, missing zones read as local time, spaces, 24:00), which would
// let a damaged file read as a plausible date; this one accepts only
//   YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
// with real calendar dates, seconds 0 to 59 and years 0001 to 9999 ("T" and "Z" may be lower case, as
// RFC 3339 allows). Fractions beyond milliseconds are cut off. The result is in UTC.
std::optional<QDateTime> parseIso8601(QStringView text);

// "2026-12-21T18:54:20Z": UTC, whole seconds (a fraction is cut off, never rounded up into the next
// second). Empty for an invalid date.
QString formatIso8601(const QDateTime& time);

// "2026-12-21T18:54:20.123Z", for records that keep milliseconds.
QString formatIso8601WithMilliseconds(const QDateTime& time);

} // namespace kestrova::core
