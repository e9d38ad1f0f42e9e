/*
 * Checks how the circumstances of a benchmark run are gathered and put into words.
 * RunConditions::capture combines a CPU load passed in, the power and thermal ports and an
 * optional GPU name lookup; warnings() then turns the fields into sentences in a fixed order.
 * Fakes installed through ScopedPort replace the real ports, so they must be in place before
 * capture is called. The Linux thermal reader is tested apart from this, against fixture trees.
 */
#include "benchmark/RunConditions.h"

#include <gtest/gtest.h>

using namespace kestrova::benchmark;

namespace {
// Baseline that gives no warnings, as the first case below confirms. The two fields are set
// explicitly so that the cases don't depend on their defaults.
RunConditions calm() {
    RunConditions c;
    c.optimisedBuild = true;
    c.thermalState = QStringLiteral("Nominal");
    return c;
}
} // namespace

TEST(RunConditions, WarningsOneSentenceEach) {
    struct Case {
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*change)(RunConditions&);
        QStringList expected;
    };
    // The load is compared before rounding: 20 is silent, while 20.4 warns although its text says
    // 20%. Fair and Unknown thermal states stay silent; Serious and Critical warn, in lower case.
    // The last case sets all five causes at once to fix the order of the sentences.
    const Case cases[] = {
        {[](RunConditions&) {}, {}},
        {[](RunConditions& c) { c.preRunCPUPercent = 20; }, {}},
        {[](RunConditions& c) { c.preRunCPUPercent = 20.4; }, {QStringLiteral("The computer was already 20% busy")}},
        {[](RunConditions& c) { c.preRunCPUPercent = 20.6; }, {QStringLiteral("The computer was already 21% busy")}},
        {[](RunConditions& c) { c.thermalState = QStringLiteral("Fair"); }, {}},
        {[](RunConditions& c) { c.thermalState = QStringLiteral("Unknown"); }, {}},
        {[](RunConditions& c) { c.thermalState = QStringLiteral("Critical"); },
         {QStringLiteral("Thermal state was critical — the computer was throttling")}},
        {[](RunConditions& c) { c.optimisedBuild = false; },
         {QStringLiteral("Built without optimisation — CPU and memory scores are not meaningful")}},
        {[](RunConditions& c) {
             c.optimisedBuild = false;
             c.lowPowerMode = true;
             c.onBattery = true;
             c.thermalState = QStringLiteral("Serious");
             c.preRunCPUPercent = 35.2;
         },
         {QStringLiteral("Built without optimisation — CPU and memory scores are not meaningful"),
          QStringLiteral("Low Power Mode was on"), QStringLiteral("Running on battery"),
          QStringLiteral("Thermal state was serious — the computer was throttling"),
          QStringLiteral("The computer was already 35% busy")}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one change can't leak into the next.
        auto conditions = calm();
        c.change(conditions);
        EXPECT_EQ(conditions.warnings(), c.expected) << c.expected.join(u'|').toStdString();
    }
}

TEST(RunConditions, SystemVersionIsTheKernelReleasesFirstThreeNumbers) {
    // Missing parts are filled with zeros, and the text after the third number is dropped whether
    // it starts with a dash or a plus.
    const std::pair<const char*, const char*> cases[] = {
        {"6.1.0-18-amd64", "6.1.0"}, {"6.5", "6.5.0"}, {"6.8.12+deb13-amd64", "6.8.12"}, {"garbage", "0.0.0"}};
    for (auto [release, expected] : cases)
        EXPECT_EQ(systemVersionString(QString::fromLatin1(release)), QString::fromLatin1(expected)) << release;
    // The running system's version isn't known here, so just its shape is checked: three parts,
    // two dots.
    EXPECT_TRUE(systemVersionString().count(u'.') == 2);
}

#include "platform/Port.h"
#include "platform/fake/FakePowerSignals.h"
#include "platform/fake/FakeThermalState.h"
#include "platform/linux/SysfsThermalState.h"

using namespace kestrova::platform;

TEST(RunConditions, CaptureReadsThePortsAndGivesTheirWarnings) {
    // The test keeps its own pointers to the fakes, because it changes their fields later while
    // the ports are still installed.
    auto power = std::make_shared<fake::FakePowerSource>();
    power->battery = true;
    power->lowPower = true;
    auto thermal = std::make_shared<fake::FakeThermalState>();
    thermal->current = ThermalLevel::serious;
    ScopedPort<PowerSource> p(power);
    ScopedPort<ThermalState> t(thermal);

    // The lambda supplies the GPU name, so this needs no real graphics device.
    auto c = RunConditions::capture(35.2, [] { return std::optional(QStringLiteral("llvmpipe")); });
    EXPECT_TRUE(c.onBattery);
    EXPECT_TRUE(c.lowPowerMode);
    EXPECT_EQ(c.thermalState, QStringLiteral("Serious"));
    EXPECT_EQ(c.gpuName, QStringLiteral("llvmpipe"));
    EXPECT_GE(c.logicalCores, 1);
    EXPECT_EQ(c.systemVersion, systemVersionString());
    c.optimisedBuild = false;  // whatever this build is, the order of the five stays
    EXPECT_EQ(c.warnings(),
              (QStringList{QStringLiteral("Built without optimisation — CPU and memory scores are not meaningful"),
                           QStringLiteral("Low Power Mode was on"), QStringLiteral("Running on battery"),
                           QStringLiteral("Thermal state was serious — the computer was throttling"),
                           QStringLiteral("The computer was already 35% busy")}));

    // Changing the same fakes shows that a second capture reads the ports again and doesn't reuse
    // the first answers.
    power->battery = power->lowPower = false;
    thermal->current = ThermalLevel::unknown;
    // With no lookup passed in, the GPU name stays empty.
    const auto calm = RunConditions::capture(0);
    EXPECT_EQ(calm.gpuName, std::nullopt);
    EXPECT_EQ(calm.thermalState, QStringLiteral("Unknown"));
    EXPECT_FALSE(isOnBatteryPower());
}

TEST(SysfsThermalState, ZonesAgainstTheirTripPoints) {
    // A tree that is absent or lacks trip points must give unknown and not nominal: having no
    // reading is different from being cool.
    const std::pair<const char*, ThermalLevel> cases[] = {
        {"thermal-trips/nominal", ThermalLevel::nominal}, {"thermal-trips/fair", ThermalLevel::fair},
        {"thermal-trips/serious", ThermalLevel::serious}, {"thermal-trips/critical", ThermalLevel::critical},
        {"thermal-only", ThermalLevel::unknown},  // zones without trip points
        {"no-such-tree", ThermalLevel::unknown}};
    for (auto [tree, expected] : cases)
        EXPECT_EQ(linux_::SysfsThermalState(QStringLiteral(KESTROVA_FIXTURES "/") + QString::fromLatin1(tree)).level(),
                  expected)
            << tree;
}
