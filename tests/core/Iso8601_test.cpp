/*
 * Checks both directions between ISO 8601 text and QDateTime. One table pairs accepted texts with
 * the UTC instant they stand for, a second lists near misses that have to give no value, and the
 * last test covers writing and a round trip. Expected values come from a small helper that builds
 * UTC times, so a row fails on a wrong instant as well as on a refused text.
 */
#include "core/Iso8601.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrova::core;

namespace {
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
} // namespace

TEST(Iso8601, AcceptsInternetDateTimes) {
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-12-21T18:54:20Z", utc(2026, 12, 21, 18, 54, 20)},
        {"2026-12-21t18:54:20z", utc(2026, 12, 21, 18, 54, 20)},
        {"2026-12-21T18:54:20.5Z", utc(2026, 12, 21, 18, 54, 20, 500)},
        {"2026-12-21T18:54:20.123456789Z", utc(2026, 12, 21, 18, 54, 20, 123)}, // cut, not rounded
        {"2026-12-21T20:54:20+02:00", utc(2026, 12, 21, 18, 54, 20)},
        {"2026-12-21T00:30:00-01:00", utc(2026, 12, 21, 1, 30, 0)},
        {"2026-01-01T00:30:00+01:00", utc(2025, 12, 31, 23, 30, 0)}, // across a year
        {"2024-02-29T12:00:00Z", utc(2024, 2, 29, 12, 0, 0)},
        {"0001-01-01T00:00:00Z", utc(1, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIso8601(QString::fromUtf8(c.text));
        // Stops here on a refused text, since the next lines dereference the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        // QDateTime compares instants, so a result still carrying +02:00 would pass the check
        // above. This one demands that the offset was converted away.
        EXPECT_EQ(parsed->timeSpec(), Qt::UTC) << c.text;
    }
}

TEST(Iso8601, RejectsWhatQtWouldGuess) {
    // The rows stay close to the accepted form, most with a single flaw: a missing part, a space
    // at either end, an offset without its colon, hour 24, second 60, a day the month lacks, the
    // letter O for a zero, full-width digits.
    for (const char* text : {"",
                             "2026-12-21",
                             "2026-12-21T18:54Z",
                             "2026-12-21T18:54:20", // no zone
                             "2026-12-21 18:54:20Z",
                             " 2026-12-21T18:54:20Z",
                             "2026-12-21T18:54:20Z ",
                             "2026-12-21T18:54:20.Z",
                             "2026-12-21T18:54:20+0200",
                             "2026-12-21T18:54:20+02",
                             "2026-12-21T24:00:00Z",
                             "2026-12-21T18:60:00Z",
                             "2026-12-31T23:59:60Z",
                             "2026-13-01T00:00:00Z",
                             "2026-00-10T00:00:00Z",
                             "2026-04-31T00:00:00Z",
                             "2027-02-29T00:00:00Z",
                             "0000-01-01T00:00:00Z",
                             "26-12-21T18:54:20Z",
                             "2026-12-21T18:54:20+24:00",
                             "2026-12-21T18:54:20ZZ",
                             "+2026-12-21T18:54:20Z",
                             "2026-12-21T18:54:2OZ",
                             "２０２６-12-21T18:54:20Z"}) {
        EXPECT_FALSE(parseIso8601(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(Iso8601, WritesUtcWholeSecondsWithZ) {
    EXPECT_EQ(formatIso8601(utc(2026, 12, 21, 18, 54, 20, 999)), QStringLiteral("2026-12-21T18:54:20Z"));
    // 7200 seconds east of UTC, so 20:54:20 here is 18:54:20 in the text. Writing the local fields
    // with a Z would be two hours off.
    const QDateTime plusTwo(QDate(2026, 12, 21), QTime(20, 54, 20), QTimeZone(7200));
    EXPECT_EQ(formatIso8601(plusTwo), QStringLiteral("2026-12-21T18:54:20Z"));
    // Before 1970 the fraction is still cut toward the past.
    EXPECT_EQ(formatIso8601(QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)),
              QStringLiteral("1969-12-31T23:59:59Z"));
    // The milliseconds are padded to three digits: 67 becomes .067, as .67 would mean 670.
    EXPECT_EQ(formatIso8601WithMilliseconds(utc(2026, 1, 2, 3, 4, 5, 67)),
              QStringLiteral("2026-01-02T03:04:05.067Z"));
    EXPECT_EQ(formatIso8601(QDateTime()), QString());

    const QDateTime t = utc(2026, 12, 21, 18, 54, 20);
    // The round trip is exact only because t has no milliseconds, which formatIso8601 drops.
    EXPECT_EQ(parseIso8601(formatIso8601(t)), t);
}
