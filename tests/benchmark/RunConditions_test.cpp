#include "benchmark/RunConditions.h"

#include <gtest/gtest.h>

using namespace kestrova::benchmark;

namespace {
RunConditions calm() {
    RunConditions c;
    c.optimisedBuild = true;
    c.thermalState = QStringLiteral("Nominal");
    return c;
}
} // namespace

TEST(RunConditions, WarningsOneSentenceEach) {
    struct Case {
        void (*change)(RunConditions&);
        QStringList expected;
    };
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
        auto conditions = calm();
        c.change(conditions);
        EXPECT_EQ(conditions.warnings(), c.expected) << c.expected.join(u'|').toStdString();
    }
}

TEST(RunConditions, SystemVersionIsTheKernelReleasesFirstThreeNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"6.1.0-18-amd64", "6.1.0"}, {"6.5", "6.5.0"}, {"6.8.12+deb13-amd64", "6.8.12"}, {"garbage", "0.0.0"}};
    for (auto [release, expected] : cases)
        EXPECT_EQ(systemVersionString(QString::fromLatin1(release)), QString::fromLatin1(expected)) << release;
    EXPECT_TRUE(systemVersionString().count(u'.') == 2);
}
