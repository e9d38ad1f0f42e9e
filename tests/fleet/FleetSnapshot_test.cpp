/*
 * Checks the JSON form of a fleet record in both directions: the exact text written, the values
 * that make encoding fail, and what decoding accepts. Every test starts from the same sample
 * record. The decode cases alter its encoded text, so they also depend on the encoder working.
 * Failure in either direction is an empty optional, never a partly filled record.
 */
#include "fleet/FleetSnapshot.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

using kestrova::fleet::decodeFleetSnapshot;
using kestrova::fleet::encodeFleetSnapshot;
using kestrova::fleet::FleetSnapshot;

namespace {

// The optional readings stay unset, so the tests can check that they are left out; everything else
// is valid, so a case that changes one field fails because of that field.
FleetSnapshot sample() {
    FleetSnapshot s;
    s.machineID = "6F1E8A7C-2B0D-4C3E-9A51-0D2E7B4F8C19";
    // The quotes and the line break have to be escaped, or the name would end its string early or
    // split the record over two lines.
    s.name = "Workbench \"north\"\n";
    s.model = "ThinkPad X1 Carbon Gen 9";
    s.osVersion = "Debian GNU/Linux 12 (bookworm)";
    s.appVersion = "1.0.0";
    s.uptimeSeconds = 12345.5;
    s.cpuPercent = 37.25;
    // This is 2^64 - 1. A double would round it to 2^64, so it survives only if byte counts are
    // handled as integers throughout.
    s.memoryUsedBytes = std::numeric_limits<quint64>::max();
    s.memoryTotalBytes = 17179869184ULL;
    s.memoryPressureLevel = 2;
    s.swapUsedBytes = 0;
    s.diskUsedBytes = 1;
    s.diskTotalBytes = 2;
    s.networkInBytesPerSecond = 1500.5;
    s.networkOutBytesPerSecond = 0;
    s.processCount = 312;
    // The 750 ms tell cutting from rounding: the encoder must write second 53, where rounding
    // would give 54.
    s.capturedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 750), Qt::UTC);
    return s;
}

// A valid encoded record as a JSON object, for the decode cases to edit.
nlohmann::json sampleObject() { return nlohmann::json::parse(encodeFleetSnapshot(sample())->toStdString()); }

} // namespace

TEST(FleetSnapshotJson, WritesOneCompactLineWithExactBytesAndWholeSeconds) {
    const QByteArray bytes = *encodeFleetSnapshot(sample());
    // Looks for a raw line break; the one in the name must appear as a backslash and an n.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains("\": ") || bytes.contains(", \""));
    EXPECT_TRUE(bytes.contains("\"memoryUsedBytes\":18446744073709551615"));
    EXPECT_TRUE(bytes.contains("\"capturedAt\":\"2025-03-14T09:26:53Z\""));
    // Absent optionals are left out, never null.
    for (const char* key : {"cpuTemperatureCelsius", "fanRPM", "batteryPercent", "isCharging", "diskAvailableBytes"})
        EXPECT_FALSE(bytes.contains(key)) << key;
    EXPECT_FALSE(bytes.contains("null"));

    const FleetSnapshot back = *decodeFleetSnapshot(bytes);
    EXPECT_EQ(back.memoryUsedBytes, std::numeric_limits<quint64>::max());
    EXPECT_EQ(back.name, sample().name);
    // Compared with a whole second and not with the sample's own time, which still has its 750 ms.
    EXPECT_EQ(back.capturedAt, QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC)); // fraction dropped
    EXPECT_FALSE(back.fanRPM.has_value());
}

TEST(FleetSnapshotJson, OptionalsRoundTripWhenPresent) {
    FleetSnapshot s = sample();
    s.cpuTemperatureCelsius = 63.25;
    s.fanRPM = 1234;
    s.batteryPercent = 80;
    // A present false must come back as false and not be mistaken for an absent value.
    s.isCharging = false;
    s.diskAvailableBytes = std::numeric_limits<quint64>::max();
    const FleetSnapshot back = *decodeFleetSnapshot(*encodeFleetSnapshot(s));
    EXPECT_EQ(back.diskAvailableBytes, std::numeric_limits<quint64>::max());
    EXPECT_EQ(back.cpuTemperatureCelsius, 63.25);
    EXPECT_EQ(back.fanRPM, 1234);
    EXPECT_EQ(back.batteryPercent, 80);
    EXPECT_EQ(back.isCharging, false);
}

// JSON has no way to write NaN or infinity, so one such field leaves no record at all instead of a
// null that the decoder would refuse in a required field.
TEST(FleetSnapshotJson, ANonFiniteNumberOrAnInvalidDateFailsTheWholeEncode) {
    const std::pair<const char*, void (*)(FleetSnapshot&)> cases[] = {
        {"cpuPercent NaN", [](FleetSnapshot& s) { s.cpuPercent = std::numeric_limits<double>::quiet_NaN(); }},
        {"uptime inf", [](FleetSnapshot& s) { s.uptimeSeconds = std::numeric_limits<double>::infinity(); }},
        {"rate -inf", [](FleetSnapshot& s) { s.networkOutBytesPerSecond = -std::numeric_limits<double>::infinity(); }},
        {"temperature NaN", [](FleetSnapshot& s) { s.cpuTemperatureCelsius = std::numeric_limits<double>::quiet_NaN(); }},
        {"no date", [](FleetSnapshot& s) { s.capturedAt = QDateTime(); }},
    };
    for (const auto& [name, spoil] : cases) {
        // A fresh copy each time, so that one case's damage does not carry over to the next.
        FleetSnapshot s = sample();
        spoil(s);
        EXPECT_EQ(encodeFleetSnapshot(s), std::nullopt) << name;
    }
}

TEST(FleetSnapshotJson, DecodingIsStrictAboutTypesAndRangesAndLenientAboutExtras) {
    struct Case {
        const char* name;
        const char* key;
        const char* value; // JSON text; nullptr removes the key
        bool decodes;
    };
    // The limits are tested one step past the edge: 18446744073709551616 is 2^64 and
    // 9223372036854775808 is 2^63. An integer field refuses 5.0 because of how it is written,
    // though its value is whole, while a double takes both 5 and 5.0. 1e400 exceeds the largest
    // double, about 1.8e308. An optional may be null or missing, but a wrong type in it still
    // fails the whole record. A date needs a zone and no fraction.
    const Case cases[] = {
        {"unknown key", "addedLater", "{\"x\":[1,2]}", true},
        {"optional null", "fanRPM", "null", true},
        {"optional missing", "batteryPercent", nullptr, true},
        {"u64 max", "diskTotalBytes", "18446744073709551615", true},
        {"2^64", "diskTotalBytes", "18446744073709551616", false},
        {"negative bytes", "swapUsedBytes", "-1", false},
        {"5.0 for an integer", "processCount", "5.0", false},
        {"5.0 for a double", "cpuPercent", "5.0", true},
        {"integer for a double", "cpuPercent", "5", true},
        {"1e400", "uptimeSeconds", "1e400", false},
        {"int64 beyond range", "version", "9223372036854775808", false},
        {"any version", "version", "-7", true},
        {"missing version", "version", nullptr, false},
        {"missing machineID", "machineID", nullptr, false},
        {"required null", "name", "null", false},
        {"number as string", "cpuPercent", "\"5\"", false},
        {"bool as integer", "isCharging", "1", false},
        {"optional of the wrong type", "cpuTemperatureCelsius", "\"hot\"", false},
        {"fractional date", "capturedAt", "\"2025-03-14T09:26:53.250Z\"", false},
        {"date with offset", "capturedAt", "\"2025-03-14T10:26:53+01:00\"", true},
        {"date without zone", "capturedAt", "\"2025-03-14T09:26:53\"", false},
        {"not a date", "capturedAt", "\"yesterday\"", false},
    };
    for (const Case& c : cases) {
        nlohmann::json object = sampleObject();
        // The value goes in as text: some of them (1e400) are not numbers a JSON library would hold.
        if (c.value) object[c.key] = "@value@";
        else object.erase(c.key);
        std::string text = object.dump();
        // The marker with its quotes is 9 characters, and all of them are replaced so that the
        // value stands bare: "cpuPercent":"@value@" becomes "cpuPercent":5.0. For a removed key
        // there is no marker and the text stays as dumped.
        if (const auto at = text.find("\"@value@\""); at != std::string::npos) text.replace(at, 9, c.value);
        EXPECT_EQ(decodeFleetSnapshot(QByteArray::fromStdString(text)).has_value(), c.decodes) << c.name;
    }
}

TEST(FleetSnapshotJson, OnlyAnObjectSurroundedByWhiteSpaceIsARecord) {
    const QByteArray good = *encodeFleetSnapshot(sample());
    EXPECT_TRUE(decodeFleetSnapshot(" \t" + good + "\r\n").has_value());
    // "401\n" and "500\n" are valid JSON numbers, so being parseable is not enough: the top level
    // must be an object. Cutting the last byte takes away the closing brace, and the added x shows
    // that only white space may follow it.
    for (const QByteArray& bad : {QByteArray("401\n"), QByteArray("500\n"), QByteArray(), QByteArray("[]"),
                                  good.left(good.size() - 1), good + "x", QByteArray("{\"version\":1e400}")})
        EXPECT_FALSE(decodeFleetSnapshot(bad).has_value()) << bad.toStdString();
}
