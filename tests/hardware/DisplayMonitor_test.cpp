/*
 * Checks how displays are described from three sources: the window system's screens, the kernel's
 * connectors with their EDID, and the X server's modes. EDID fixtures go straight into the parser,
 * while the fixture tree goes through the sysfs reader and on into describe(), which matches
 * connectors to screens. describe() works on its arguments alone, so these tests need no real
 * display. Only the last two tests build a monitor, one with displays set by hand and one with
 * both of its inputs replaced.
 */
#include "hardware/DisplayMonitor.h"
#include "hardware/EdidInfo.h"
#include "platform/DisplayOutputs.h"
#include "platform/Port.h"
#include "platform/fake/FakeDisplayOutputs.h"
#include "platform/linux/SysfsDisplayOutputs.h"
#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kestrova;
using hardware::DisplayInfo;
using hardware::DisplayMonitor;
using hardware::EdidInfo;
using hardware::ScreenReading;

namespace {

// Joined to the path by the compiler, so the macro has to be a string literal.
const QString kTree = QStringLiteral(KESTROVA_FIXTURES "/drm-displays");

// A file that cannot be opened gives an empty array, which the parser turns down like any other
// bad EDID.
QByteArray fixture(const char* name) {
    QFile f(kTree + QStringLiteral("/edid/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What edid-decode makes of a fixture, so the fixtures are real EDID and the parser agrees with it.
QString decoded(const char* name) {
    // An empty result means that the tool is not installed; the caller then skips the comparison
    // and keeps its own expectations.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("edid-decode"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {kTree + QStringLiteral("/edid/") + QLatin1String(name)});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(EdidInfo, ReadsNameSerialSizeAndHdrAsEdidDecodeDoes) {
    struct Case {
        const char* file;
        QString maker, name, serial;
        quint32 number;
        int widthCm;
        bool hdr;
    };
    // The serial text and the serial number are separate EDID fields and may be absent
    // independently of each other: the built-in panel has an empty text and the number 0.
    const QList<Case> cases{{"builtin.bin", "BOE", "Panel 14", "", 0, 30, false},
                            {"external.bin", "DEL", "DELL U2720Q", "CFV9N01", 12345678, 60, false},
                            {"hdr.bin", "GSM", "LG HDR 4K", "105NTAB1", 1, 60, true}};
    for (const auto& c : cases) {
        const auto info = EdidInfo::parse(fixture(c.file));
        ASSERT_TRUE(info) << c.file;
        EXPECT_EQ(info->manufacturer, c.maker);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->serialText, c.serial);
        EXPECT_EQ(info->serialNumber, c.number);
        EXPECT_EQ(info->widthCm, c.widthCm);
        EXPECT_EQ(info->isHDR, c.hdr);
        const QString oracle = decoded(c.file);
        if (oracle.isEmpty()) continue; // edid-decode not installed
        EXPECT_TRUE(oracle.contains(QStringLiteral("Manufacturer: ") + c.maker)) << c.file;
        EXPECT_TRUE(oracle.contains(QStringLiteral("Display Product Name: '%1'").arg(c.name))) << c.file;
        // Compared in both directions, so a display wrongly taken for HDR fails as well as one
        // that is missed.
        EXPECT_EQ(oracle.contains(QStringLiteral("SMPTE ST2084")), c.hdr) << c.file;
    }
}

TEST(EdidInfo, CutShortOrCorruptGivesNothing) {
    EXPECT_FALSE(EdidInfo::parse(fixture("truncated.bin")));
    EXPECT_FALSE(EdidInfo::parse(fixture("corrupt.bin")));
    EXPECT_FALSE(EdidInfo::parse(QByteArray()));
    // The right length for a base block, but neither the fixed header nor the checksum holds.
    EXPECT_FALSE(EdidInfo::parse(QByteArray(128, '\xff')));
    // The HDR block is in an extension; without it, no HDR, the base block still reads.
    const auto cut = EdidInfo::parse(fixture("hdr.bin").left(200));
    // 200 bytes are the whole 128-byte base block and 72 bytes of the extension, too few for a
    // second block.
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->isHDR);
    QByteArray badExtension = fixture("hdr.bin");
    // Byte 255 is the extension's checksum. Changing it discards the extension, and HDR with it,
    // but not the base block.
    badExtension[255] = char(badExtension[255] ^ 0x11);
    EXPECT_FALSE(EdidInfo::parse(badExtension)->isHDR);
}

TEST(SysfsDisplayOutputs, ReadsTheConnectorsOfTheTree) {
    platform::linux_::SysfsDisplayOutputs outputs(kTree);
    const auto list = outputs.outputs();
    // Connectors come sorted by name, and one with nothing plugged in is listed too, marked as not
    // connected.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].connector, "DP-1");
    EXPECT_EQ(list[1].connector, "DP-2");
    EXPECT_FALSE(list[1].connected);
    EXPECT_EQ(list[2].connector, "HDMI-A-1");
    EXPECT_TRUE(list[2].dpmsOff);
    EXPECT_EQ(list[3].connector, "eDP-1");
    // 128 bytes are a base block alone, without an extension.
    EXPECT_EQ(list[3].edid.size(), 128);
}

// The defaults make an ordinary secondary screen. Model, maker, serial and physical size stay
// unset unless a test adds them, which decides whether a screen can be matched by EDID.
ScreenReading screen(const QString& name, QRect geometry, double ratio = 1, double refresh = 60, bool primary = false) {
    ScreenReading s;
    s.name = name;
    s.geometry = geometry;
    s.devicePixelRatio = ratio;
    s.refreshRate = refresh;
    s.isPrimary = primary;
    return s;
}

TEST(DisplayMonitorDescribe, MatchesScreensToConnectors) {
    const auto outputs = platform::linux_::SysfsDisplayOutputs(kTree).outputs();
    // The screen is HDMI-1 and the connector HDMI-A-1; the model and serial tie it to the EDID of
    // external.bin.
    ScreenReading dell = screen("HDMI-1", {1512, 0, 3840, 2160}, 1, 59.95);
    dell.model = "DELL U2720Q";
    dell.manufacturer = "Dell Inc.";
    dell.serialNumber = "CFV9N01";
    // A refresh rate of 0 means that the window system gave none.
    ScreenReading lg = screen("DisplayPort-0", {5352, 0, 3840, 2160}, 1, 0);
    lg.model = "LG HDR 4K";
    lg.manufacturer = "GSM";
    // No model here, so this one is matched by its connector name. The pixel width is points times
    // ratio: 1512 × 2 = 3024.
    ScreenReading panel = screen("eDP-1", {0, 0, 1512, 982}, 2, 120, true);
    panel.physicalSizeMM = QSizeF(302, 196);
    const auto list = DisplayMonitor::describe({dell, lg, panel}, outputs);
    ASSERT_EQ(list.size(), 3);
    // Main first, then by name.
    EXPECT_EQ(list[0].name, "Panel 14");
    EXPECT_TRUE(list[0].isMain);
    EXPECT_TRUE(list[0].isBuiltin);
    EXPECT_EQ(list[0].pixelWidth, 3024);
    EXPECT_EQ(list[0].pointWidth, 1512);
    EXPECT_EQ(list[1].name, "DELL U2720Q");
    EXPECT_TRUE(list[1].isAsleep); // matched by EDID although X and the kernel name it differently
    EXPECT_FALSE(list[1].isHDR);
    EXPECT_EQ(list[2].name, "LG HDR 4K");
    EXPECT_TRUE(list[2].isHDR);
    EXPECT_FALSE(list[2].refreshIsReported);
    // The unreported rate becomes 60 Hz so that later sums have a number, and the text says that
    // it is assumed.
    EXPECT_EQ(list[2].refreshHz, 60.0);
    EXPECT_EQ(list[2].modeText(), "3840 × 2160 · 60 Hz (assumed)");
    EXPECT_DOUBLE_EQ(list[2].widthMM, 600.0); // from the EDID when the window system gives none
    // The id is made from the screen's name, not the connector's.
    EXPECT_EQ(list[1].id, DisplayMonitor::idFor("HDMI-1"));
}

TEST(DisplayMonitorDescribe, FallbacksMirrorsAndCorruptEdid) {
    // With a corrupt EDID there is no product name and no HDR, but the eDP connector still shows
    // that the display is built in.
    platform::DisplayOutput corrupt{"eDP-1", true, true, false, fixture("corrupt.bin")};
    const auto builtin = DisplayMonitor::describe({screen("", {0, 0, 800, 600})}, {corrupt});
    ASSERT_EQ(builtin.size(), 1);
    EXPECT_EQ(builtin[0].name, "Built-in Display"); // the only screen and the only connector
    EXPECT_FALSE(builtin[0].isHDR);
    // Two screens with the same geometry mirror each other. The second points to the first and the
    // first to nobody, so exactly one of the pair counts as the original.
    const auto twins = DisplayMonitor::describe({screen("A", {0, 0, 800, 600}), screen("", {0, 0, 800, 600})}, {});
    ASSERT_EQ(twins.size(), 2);
    EXPECT_EQ(twins[1].mirrorsDisplayID, twins[0].id);
    EXPECT_FALSE(twins[0].mirrorsDisplayID);
    // Without a screen name, model or connector, the id is all that is left to make a name from.
    EXPECT_EQ(twins[1].name, QStringLiteral("Display %1").arg(twins[1].id));
}

// RandR's mode timings: the rate the X server would report, or none when the clock or a total is 0.
TEST(XRandrModes, RateFromTheModeTimings) {
    // The rate is the clock divided by htotal × vtotal: 148500000 / (2200 × 1125) = 60. Interlace
    // halves vtotal, 74250000 / (2200 × 562.5) = 60, and double scan doubles it, 25175000 / (800 ×
    // 1050) = 29.97. A zero in any of the three gives 0 instead of a division by zero.
    struct Case {
        quint32 clock, htotal, vtotal, flags;
        double hz;
    } cases[] = {
        {148500000, 2200, 1125, 0, 60.0},                 // 1920 × 1080 at 60 Hz
        {74250000, 2200, 1125, 0x10 /*interlace*/, 60.0}, // 1080i: half the lines per field
        {25175000, 800, 525, 0x20 /*double scan*/, 29.97},
        {0, 2200, 1125, 0, 0}, // Xvfb's modes: no dot clock
        {148500000, 0, 1125, 0, 0},
        {148500000, 2200, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(platform::modeRefreshHz(c.clock, c.htotal, c.vtotal, c.flags), c.hz, 0.01)
            << c.clock << " " << c.vtotal;
}

// Qt reads a mode without a dot clock as 60 Hz; the server's mode decides what was reported.
TEST(DisplayMonitorDescribe, TheServersModeDecidesWhetherTheRateWasReported) {
    // A mode for the same output overrules Qt both ways: 0 turns Qt's 60 into an assumption, and
    // 74.97 fills in where Qt gave 0. HDMI-1 and HDMI-A-1 count as the same output. The text shows
    // whole hertz, so 59.94 reads as 60 and 74.97 as 75.
    struct Case {
        const char* screenName;
        double qtRate;
        QList<platform::OutputMode> modes;
        bool reported;
        const char* text;
    } cases[] = {
        {"screen", 60, {{"screen", 0}}, false, "800 × 600 · 60 Hz (assumed)"}, // Xvfb
        {"HDMI-1", 59.94, {{"HDMI-A-1", 59.94}}, true, "800 × 600 · 60 Hz"},
        {"DP-1", 0, {{"DP-1", 74.97}}, true, "800 × 600 · 75 Hz"}, // Qt said nothing
        {"DP-1", 60, {{"HDMI-1", 0}}, true, "800 × 600 · 60 Hz"},  // another output's mode
        {"DP-1", 60, {}, true, "800 × 600 · 60 Hz"},               // no RandR: Qt's rate
        {"DP-1", 0, {}, false, "800 × 600 · 60 Hz (assumed)"},
    };
    for (const Case& c : cases) {
        const auto list =
            DisplayMonitor::describe({screen(c.screenName, {0, 0, 800, 600}, 1, c.qtRate)}, {}, c.modes);
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].refreshIsReported, c.reported) << c.text;
        EXPECT_EQ(list[0].modeText(), c.text);
    }
}

TEST(DisplayMonitor, ScanoutCountsAwakeDisplaysOnly) {
    DisplayInfo uhd;
    uhd.id = 1;
    uhd.pixelWidth = 3840;
    uhd.pixelHeight = 2160;
    uhd.refreshHz = 60;
    DisplayInfo asleep = uhd;
    asleep.id = 2;
    asleep.isAsleep = true;
    DisplayMonitor m;
    // No displays add up to zero.
    EXPECT_EQ(m.scanoutBytesPerSecond(), 0.0);
    m.setDisplays({uhd, asleep});
    // Four bytes per pixel: 3840 × 2160 × 4 × 60 = 1990656000, just under the 2e9 below. Had the
    // sleeping twin been counted, the sum would be twice that.
    EXPECT_DOUBLE_EQ(m.scanoutBytesPerSecond(), 3840.0 * 2160 * 4 * 60);
    EXPECT_LT(m.scanoutBytesPerSecond(), 2e9);
}

TEST(DisplayMonitor, NoScreensGiveAnEmptyList) {
    auto fake = std::make_shared<platform::fake::FakeDisplayOutputs>();
    // Puts the fake in place for this scope. It is declared before the monitor, so it is still
    // there when the monitor is destroyed.
    platform::ScopedPort<platform::DisplayOutputs> port(fake);
    DisplayMonitor m;
    // Set before start(), because the list is checked straight after it with no wait in between.
    m.screenSource = [] { return QList<ScreenReading>{}; };
    m.start(10);
    EXPECT_TRUE(m.displays().isEmpty());
    m.stop();
    EXPECT_FALSE(m.isRunning());
}

} // namespace
