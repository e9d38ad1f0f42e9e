/*
 * Checks the functions that turn fleet state into the wording and numbers the page shows. The
 * first tests call the small formatters directly with boundary values. The later ones build a
 * FleetMember, pass it through memberCard and read the resulting QVariantMap by key, where bars
 * and rates are lists addressed by position. liveMember supplies the member for the live cards,
 * and those tests change single fields of a fresh copy, so no state passes from one test to the
 * next.
 */
#include "fleet/FleetTexts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrova::fleet;

namespace {

TEST(FleetTexts, StatusLines) {
    // An invalid QDateTime stands for "nothing served yet"; the status line then leaves out its
    // "last served" part.
    const QDateTime never;
    struct Case {
        bool broadcasting;
        QDateTime served;
        // The count appears while broadcasting and above 0: 3 adds "3 rejected", whereas 5 without
        // a broadcast still gives plain "Not broadcasting".
        int rejected;
        QString field;
        QString expected;
    } cases[] = {
        {true, never, 0, "t", "Listening on port 51842"},
        {true, QDateTime::currentDateTimeUtc(), 3, "t", "Listening on port 51842 · last served now · 3 rejected"},
        {false, never, 5, "t", "Not broadcasting"},
        {false, never, 0, "   ", "Not broadcasting"},
        {false, never, 0, "", "Set a token to enable broadcasting"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(broadcastStatusText(c.broadcasting, 51842, c.served, c.rejected, c.field), c.expected) << c.expected.toStdString();
    EXPECT_EQ(discoveryStatusText(true, ""), "Looking for other computers…");
    EXPECT_EQ(discoveryStatusText(false, ""), "Discovery is off until you set a pairing token.");
    EXPECT_EQ(discoveryStatusText(false, " "), "Discovery is not running.");
}

TEST(FleetTexts, UptimeAndMemoryTintAndBarFractions) {
    // Hours are cut, not rounded: 23 * 3600 + 3599 is one second short of a day and stays "23h".
    // From 24 hours on, the days lead and the remaining hours follow. 1e300 is finite but far
    // beyond what an integer can hold, so it gets the dash, as infinity and NaN do.
    const std::pair<double, const char*> uptimes[] = {
        {59 * 60, "0h"}, {23 * 3600 + 3599, "23h"}, {24 * 3600, "1d 0h"}, {25 * 3600, "1d 1h"},
        {std::numeric_limits<double>::infinity(), "—"}, {std::nan(""), "—"}, {1e300, "—"},
    };
    for (const auto& [seconds, text] : uptimes) EXPECT_EQ(uptimeText(seconds), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(memoryTint(1), "blue");
    EXPECT_EQ(memoryTint(2), "yellow");
    EXPECT_EQ(memoryTint(3), "yellow");
    EXPECT_EQ(memoryTint(4), "red");
    // A level below the scale takes the tint of level 1.
    EXPECT_EQ(memoryTint(-7), "blue");
    // A total of 0 must not be divided by, so it gives 0; 20 of 10 would be 2 and is held at 1.
    EXPECT_EQ(usedFraction(5, 0), 0);
    EXPECT_EQ(usedFraction(20, 10), 1);
    EXPECT_DOUBLE_EQ(usedFraction(1, 4), 0.25);
}

// Each call returns a new member by value, so callers may alter it freely. cpuTemperatureCelsius
// is left unset, which decides how many items rates holds.
FleetMember liveMember() {
    FleetMember m;
    m.machineID = "M";
    m.name = "<b>x</b>";
    m.reachability = FleetMember::Reachability::live;
    FleetSnapshot s;
    s.model = "ThinkPad";
    s.osVersion = "Debian 12";
    // Over 100, the text and the bar part ways: the card still says 250.0% while the fill stops at
    // 1.
    s.cpuPercent = 250;
    s.memoryUsedBytes = std::numeric_limits<quint64>::max();
    s.memoryTotalBytes = 0;
    s.memoryPressureLevel = 4;
    s.diskUsedBytes = 2;
    s.diskTotalBytes = 1;
    s.batteryPercent = 80;
    s.processCount = 312;
    s.uptimeSeconds = 90000;
    s.capturedAt = QDateTime::currentDateTimeUtc();
    m.snapshot = s;
    m.services = {"Kestrova", "SSH"};
    return m;
}

TEST(FleetTexts, ALiveCardClampsItsBarsAndKeepsPeerTextLiteral) {
    const QVariantMap card = memberCard(liveMember());
    // memberCard neither escapes nor strips the markup, so whatever displays the name has to treat
    // it as plain text.
    EXPECT_EQ(card["name"].toString(), "<b>x</b>");
    EXPECT_EQ(card["state"].toString(), "live");
    EXPECT_EQ(card["stateLabel"].toString(), "Live");
    EXPECT_TRUE(card["laptop"].toBool());
    EXPECT_EQ(card["subtitle"].toString(), "ThinkPad · Debian 12");
    const QVariantList bars = card["bars"].toList();
    // The positions are fixed as CPU, memory, disk. ASSERT ends the test here if one is missing,
    // before the indexing below runs past the end.
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[0].toMap()["value"].toString(), "250.0%");
    EXPECT_EQ(bars[0].toMap()["fraction"].toDouble(), 1);
    EXPECT_EQ(bars[1].toMap()["fraction"].toDouble(), 0) << "a total of 0 is an empty bar";
    EXPECT_EQ(bars[1].toMap()["tint"].toString(), "red");
    EXPECT_EQ(bars[2].toMap()["fraction"].toDouble(), 1) << "used above total is a full bar";
    const QVariantList rates = card["rates"].toList();
    // The battery sits at index 2 only because no temperature precedes it; with a temperature it
    // moves to index 3.
    ASSERT_EQ(rates.size(), 3) << "no temperature item without a temperature";
    EXPECT_EQ(rates[2].toMap()["text"].toString(), "80%");
    EXPECT_EQ(rates[2].toMap()["symbol"].toString(), "battery.50percent") << "no charging flag";
    // 90000 seconds are 25 hours, hence "1d 1h". Only the start is compared, so what follows the
    // last separator may vary.
    EXPECT_TRUE(card["summary"].toString().startsWith("312 processes · up 1d 1h · ")) << card["summary"].toString().toStdString();
    EXPECT_EQ(card["services"].toString(), "Kestrova · SSH");
}

// The two readings are handled differently. A battery level is clamped, so -1 shows 0% and 101
// shows 100%. A temperature out of range becomes a dash, because a clamped figure would look like
// a measured one.
TEST(FleetTexts, ATemperatureOrBatteryNoMachineReadsIsNotShownAsMeasured) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double celsius;
        qint64 battery;
        const char* temperatureText;
        const char* batteryText;
    } cases[] = {
        {-1e308, std::numeric_limits<qint64>::min(), "\u2014", "0%"},
        {1e308, std::numeric_limits<qint64>::max(), "\u2014", "100%"},
        {nan, -1, "\u2014", "0%"},
        {inf, 101, "\u2014", "100%"},
        {-inf, 0, "\u2014", "0%"},
        {200.5, 100, "\u2014", "100%"},
    };
    for (const auto& c : cases) {
        FleetMember m = liveMember();
        m.snapshot->cpuTemperatureCelsius = c.celsius;
        m.snapshot->batteryPercent = c.battery;
        const QVariantList rates = memberCard(m)["rates"].toList();
        ASSERT_EQ(rates.size(), 4);
        EXPECT_EQ(rates[2].toMap()["text"].toString(), QString::fromUtf8(c.temperatureText)) << c.celsius;
        EXPECT_EQ(rates[3].toMap()["text"].toString(), QString::fromUtf8(c.batteryText)) << c.battery;
    }
    // Readings a machine can give pass through.
    for (const double celsius : {-100.0, 0.0, 45.0, 200.0}) {
        FleetMember m = liveMember();
        m.snapshot->cpuTemperatureCelsius = celsius;
        // The ends of the range count as valid: 200 passes here, while 200.5 gave the dash above.
        // The exact wording of the reading is not pinned.
        EXPECT_NE(memberCard(m)["rates"].toList()[2].toMap()["text"].toString(), "\u2014") << celsius;
    }
}

TEST(FleetTexts, TheDiskBarFillsAsDfWhenTheSenderSaysWhatIsAvailable) {
    FleetMember m = liveMember();
    m.snapshot->diskUsedBytes = 30;
    m.snapshot->diskTotalBytes = 100; // 60 of them kept in reserve for root
    EXPECT_DOUBLE_EQ(memberCard(m)["bars"].toList()[2].toMap()["fraction"].toDouble(), 0.3) << "an older sender";
    // With the available bytes known, the bar is used / (used + available): 30 / (30 + 10) = 0.75.
    // Without them it is used / total: 30 / 100 = 0.3.
    m.snapshot->diskAvailableBytes = 10;
    EXPECT_DOUBLE_EQ(memberCard(m)["bars"].toList()[2].toMap()["fraction"].toDouble(), 0.75);
}

TEST(FleetTexts, ADiscoveredCardHasNoMetricsAndLongNamesAreCut) {
    // With no reachability set, a member counts as discovered, and without a snapshot it reports
    // no readings.
    FleetMember m;
    m.machineID = m.name = QString(100, 'n');
    m.lastSeen = QDateTime::currentDateTimeUtc();
    const QVariantMap card = memberCard(m);
    EXPECT_EQ(card["state"].toString(), "discovered");
    EXPECT_FALSE(card["reporting"].toBool());
    EXPECT_FALSE(card["laptop"].toBool());
    EXPECT_EQ(card["subtitle"].toString(), "seen now");
    EXPECT_EQ(card["name"].toString().size(), displayLimit);
    EXPECT_EQ(card["services"].toString(), "");
    m.reachability = FleetMember::Reachability::stale;
    m.snapshot = liveMember().snapshot;
    EXPECT_EQ(memberCard(m)["stateLabel"].toString(), "Stale");
    EXPECT_TRUE(memberCard(m)["reporting"].toBool()) << "a stale member keeps its last readings";
}

} // namespace
