/*
 * Pins the exact text the formatters produce for bytes, rates, counts, money, shares, latency,
 * temperature, ages, dates and battery charge. Most cases sit in tables of input and expected
 * text, with rows placed at unit changes, rounding ties and inputs that have no sensible value.
 * The fixture fixes the default locale around each of its tests, and the age test also swaps in a
 * motionless clock, since those texts depend on the current time.
 */
#include "core/Formatters.h"
#include "platform/Clock.h"
#include "platform/Port.h"

#include <QLocale>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

using namespace kestrova::core;
using kestrova::platform::Clock;
using kestrova::platform::ScopedPort;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A clock standing still, so ages are exact.
class StillClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 21), QTime(18, 54, 20), Qt::UTC); }
    std::chrono::steady_clock::time_point steady() const override { return {}; }
};

// Every table below is written for US English; the German case shows the locale is really followed.
class FormattersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // setDefault replaces it. TearDown puts it back, which also undoes the switch to German
        // made inside one test.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

} // namespace

// Units step by 1,000 and KB carries no decimals, so 1,499 gives 1 KB and 1,500 gives 2 KB.
// Rounding can lift a value to the next unit: 999,999 would be 1000 KB and becomes 1 MB. GB shows
// up to two decimals, as in 17.18 GB.
TEST_F(FormattersTest, FileBytesUseDecimalUnits) {
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"}, // rounds into the next unit
        {1'500'000, "1.5 MB"},
        {12'000'000, "12 MB"}, // trailing zero dropped
        {2'050'000'000, "2.05 GB"},
        {17'179'869'184, "17.18 GB"},
        {1'000'000'000'000, "1 TB"},
        {std::numeric_limits<quint64>::max(), "9.22 EB"}, // clamped to 2^63 - 1
        {9'223'372'036'854'775'807ULL, "9.22 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

// Units step by 1,024 under the same names: 17,179,869,184 is 16 × 2^30 and reads 16 GB here, but
// 17.18 GB from formatBytes.
TEST_F(FormattersTest, MemoryBytesUseBinaryUnits) {
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1 KB"},
        {1536, "2 KB"},
        {1'572'864, "1.5 MB"},
        {17'179'869'184, "16 GB"},
        {8'053'063'680, "7.5 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMemoryBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST_F(FormattersTest, ByteCountsFollowTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatBytes(1'500'000), QStringLiteral("1,5 MB"));
    EXPECT_EQ(formatMemoryBytes(1023), QStringLiteral("1.023 bytes"));
    // The fixed texts keep their decimal point whatever the locale.
    EXPECT_EQ(formatCount(1500), QStringLiteral("1.5K"));
    EXPECT_EQ(formatShare(0.25), QStringLiteral("25.0%"));
}

// Negative and non-finite rates read as zero, so infinity is not treated as a very large rate. A
// finite 1e30 is instead capped at 2^63 - 1; converting such a double to an integer unclamped
// would be undefined.
TEST_F(FormattersTest, ByteRate) {
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {-5, "0 bytes/s"},    {0, "0 bytes/s"},        {kInf, "0 bytes/s"},
        {-kInf, "0 bytes/s"}, {kNaN, "0 bytes/s"},     {0.5, "1 byte/s"},   // rounded half away from zero
        {0.49, "0 bytes/s"},  {1'500'000, "1.5 MB/s"}, {1e30, "9.22 EB/s"}, // clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatByteRate(c.rate), QString::fromUtf8(c.text)) << c.rate;
}

// The unit is picked before rounding, so 999,999 stays in thousands as 1000.0K, unlike the byte
// texts. B is the largest unit, hence the long figure for the minimum qint64, whose magnitude does
// not fit in a qint64.
TEST_F(FormattersTest, CountAndPacketRate) {
    const struct {
        qint64 count;
        const char* text;
    } counts[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.0K"},
        {999'999, "1000.0K"},
        {1'000'000, "1.0M"},
        {1'234'567, "1.2M"},
        {-1500, "-1.5K"},
        {-999, "-999"},
        {2'500'000'000, "2.5B"},
        {std::numeric_limits<qint64>::min(), "-9223372036.9B"},
    };
    for (const auto& c : counts)
        EXPECT_EQ(formatCount(c.count), QString::fromUtf8(c.text)) << c.count;

    // Small rates keep one decimal and larger ones are rounded to whole packets before the count
    // format is applied: 999.6 becomes 1,000 and then 1.0K.
    const struct {
        double rate;
        const char* text;
    } rates[] = {
        {0, "0 pkt/s"},     {-3, "0 pkt/s"},      {kInf, "0 pkt/s"},
        {kNaN, "0 pkt/s"},  {0.46, "0.5 pkt/s"},  {12.4, "12 pkt/s"},
        {12.5, "13 pkt/s"}, {1500, "1.5K pkt/s"}, {999.6, "1.0K pkt/s"},
    };
    for (const auto& c : rates)
        EXPECT_EQ(formatPacketRate(c.rate), QString::fromUtf8(c.text)) << c.rate;
}

// The number of decimals follows the unrounded amount: four below a cent, two below 100 dollars,
// none from there on. So 99.999 prints as $100.00 while 100 prints as $100. Exactly zero has its
// own short form.
TEST_F(FormattersTest, Money) {
    const struct {
        double dollars;
        const char* text;
    } cases[] = {
        {0, "$0"},           {0.004, "$0.0040"}, {0.01, "$0.01"},    {12.5, "$12.50"},
        {99.999, "$100.00"}, {100, "$100"},      {1234.5, "$1,235"}, {1'234'567.49, "$1,234,567"},
        {-5, "$-5.0000"}, // negative amounts fall under the smallest-amount rule
        {kNaN, "—"},         {kInf, "—"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMoney(c.dollars), QString::fromUtf8(c.text)) << c.dollars;
}

TEST_F(FormattersTest, ShareLatencyTemperature) {
    EXPECT_EQ(formatShare(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(formatShare(kNaN), QStringLiteral("—"));
    EXPECT_EQ(formatShare(kInf), QStringLiteral("—"));
    // Shares are fractions, so 0.0005 is 0.05% and falls under the smallest printed step. Exact
    // zero is kept apart from that rule and prints 0.0%.
    EXPECT_EQ(formatShare(0.0005), QStringLiteral("<0.1%"));
    EXPECT_EQ(formatShare(0.001), QStringLiteral("0.1%"));
    EXPECT_EQ(formatShare(0.0), QStringLiteral("0.0%"));
    EXPECT_EQ(formatShare(0.25), QStringLiteral("25.0%"));

    EXPECT_EQ(formatLatency(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(formatLatency(-1.0), QStringLiteral("—"));
    EXPECT_EQ(formatLatency(kInf), QStringLiteral("—"));
    EXPECT_EQ(formatLatency(0.42), QStringLiteral("0.42 ms"));
    // Values under 1 ms get two decimals, chosen before rounding, which is why 0.999 gives 1.00 ms
    // but 1.0 gives 1.0 ms.
    EXPECT_EQ(formatLatency(0.999), QStringLiteral("1.00 ms"));
    EXPECT_EQ(formatLatency(1.0), QStringLiteral("1.0 ms"));
    EXPECT_EQ(formatLatency(12.34), QStringLiteral("12.3 ms"));

    EXPECT_EQ(formatTemperature(45.3, "C"), QStringLiteral("45.3°C"));
    // 45.3 × 9 / 5 + 32 = 113.54, shown as 113.5. Only a capital "F" converts; other unit strings
    // keep the number and are printed as given.
    EXPECT_EQ(formatTemperature(45.3, "F"), QStringLiteral("113.5°F"));
    EXPECT_EQ(formatTemperature(100, "F"), QStringLiteral("212.0°F"));
    EXPECT_EQ(formatTemperature(100, "f"), QStringLiteral("100.0°f"));
    EXPECT_EQ(formatTemperature(100, "K"), QStringLiteral("100.0°K"));
}

TEST_F(FormattersTest, AgeInDaysAndRelativeTime) {
    auto clock = std::make_shared<StillClock>();
    ScopedPort<Clock> port(clock);
    const QDateTime now = clock->now();
    // Scales to milliseconds before truncating, so 0.6 seconds stays 600 ms. A negative argument
    // gives a moment in the future.
    const auto ago = [&](double seconds) { return std::optional(now.addMSecs(qint64(-seconds * 1000))); };
    constexpr double day = 86400;

    EXPECT_EQ(formatAgeInDays(std::nullopt), QStringLiteral("Unknown"));
    EXPECT_EQ(formatAgeInDays(ago(0)), QStringLiteral("Today"));
    EXPECT_EQ(formatAgeInDays(ago(-5 * day)), QStringLiteral("Today")); // in the future
    EXPECT_EQ(formatAgeInDays(ago(1.2 * day)), QStringLiteral("1 days"));
    EXPECT_EQ(formatAgeInDays(ago(1.6 * day)), QStringLiteral("2 days"));
    // Days are rounded for display, but the switch to months looks at the unrounded age: 29.9 days
    // still reads as 30 days. A month counts as 30 days, so 75 / 30 gives 2.5.
    EXPECT_EQ(formatAgeInDays(ago(29.9 * day)), QStringLiteral("30 days"));
    EXPECT_EQ(formatAgeInDays(ago(30 * day)), QStringLiteral("1.0 months"));
    EXPECT_EQ(formatAgeInDays(ago(75 * day)), QStringLiteral("2.5 months"));

    // The largest unit that fits is used and its count is cut, not rounded: 90 minutes is 1.5
    // hours and reads 1 hr., 45 days reads 1 mo. Less than a whole second is "now".
    const struct {
        double secondsAgo;
        const char* text;
    } relative[] = {
        {0, "now"},
        {0.6, "now"},
        {1, "1 sec. ago"},
        {59, "59 sec. ago"},
        {60, "1 min. ago"},
        {90 * 60, "1 hr. ago"},
        {day, "1 day ago"},
        {3 * day, "3 days ago"},
        {8 * day, "1 wk. ago"},
        {45 * day, "1 mo. ago"},
        {800 * day, "2 yr. ago"},
        {-300, "in 5 min."},
        {-2 * day, "in 2 days"},
    };
    for (const auto& c : relative)
        EXPECT_EQ(formatRelativeTime(ago(c.secondsAgo)), QString::fromUtf8(c.text)) << c.secondsAgo;
    EXPECT_EQ(formatRelativeTime(std::nullopt), QStringLiteral("never"));

    const struct {
        double secondsAgo;
        const char* text;
    } full[] = {
        {0.6, "now"},          {1, "1 second ago"},   {90 * 60, "1 hour ago"},  {day, "1 day ago"},
        {8 * day, "1 week ago"}, {95 * day, "3 months ago"}, {800 * day, "2 years ago"}, {-2 * 3600, "in 2 hours"},
    };
    for (const auto& c : full)
        EXPECT_EQ(formatRelativeTimeFull(ago(c.secondsAgo)), QString::fromUtf8(c.text)) << c.secondsAgo;
    EXPECT_EQ(formatRelativeTimeFull(std::nullopt), QStringLiteral("never"));
}

TEST_F(FormattersTest, DateAndBatteryCharge) {
    EXPECT_EQ(formatDate(std::nullopt), QStringLiteral("—"));
    const QDateTime noon(QDate(2026, 12, 21), QTime(12, 0)); // local time, so no day shift
    EXPECT_EQ(formatDate(noon), QStringLiteral("12/21/26"));

    // The last field is in minutes: 95 is 1:35, and 187 is 3:07 with the minutes padded to two
    // digits. Without an estimate, or with 0, only the percentage is shown.
    EXPECT_EQ(formatBatteryCharge({80, true, true, 95}), QStringLiteral("80% · 1:35 to full"));
    EXPECT_EQ(formatBatteryCharge({42, false, false, 187}), QStringLiteral("42% · 3:07 left"));
    EXPECT_EQ(formatBatteryCharge({57, false, false, std::nullopt}), QStringLiteral("57%"));
    EXPECT_EQ(formatBatteryCharge({57, false, false, 0}), QStringLiteral("57%"));
}

// The first input is the largest double below one half. Adding 0.5 to it rounds to 1.0, so a
// floor(x + 0.5) implementation would wrongly return 1. The last check accepts negative zero as
// well, since it compares equal to 0.0.
TEST(RoundHalfAwayFromZero, JustBelowAHalfStaysDown) {
    EXPECT_EQ(roundHalfAwayFromZero(0.49999999999999994), 0.0);
    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3.0);
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3.0);
    EXPECT_EQ(roundHalfAwayFromZero(-0.4), 0.0);
}

// Under the sanitizers this shows the shared byte formatters are safe under concurrent first use.
TEST_F(FormattersTest, ByteFormattersFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<QString> results(8);
    // Each thread writes only its own element of a vector sized beforehand, and takes i by value
    // because the loop goes on changing it. Both inputs are 1.5 of their own MB, so one expected
    // text serves odd and even threads.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] {
            for (int n = 0; n < 200; ++n)
                results[i] = (i % 2 ? formatMemoryBytes(1'572'864) : formatBytes(1'500'000));
        });
    // All threads must be joined before the results are read, and before the vector they refer to
    // goes away.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(results[i], QStringLiteral("1.5 MB"));
}
