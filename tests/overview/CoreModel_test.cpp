/*
 * Checks the rules behind the Cores figures: which band a load falls into, which work class a
 * scheduling policy and nice value give, and how processes are ranked within a class. Most tests
 * run a table of inputs through one plain function. The last two cover the reader that gets policy
 * and nice for a process id, first on fixture files and then on the running test itself, compared
 * with the system calls.
 */
#include "overview/coreload/CoreLoadBand.h"
#include "overview/CoreWorkClass.h"
#include "overview/CoreWorkload.h"
#include "platform/linux/ProcProcessScheduling.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kestrova::overview;

// A limit belongs to the band above it: 49.99 is light and 50 busy, 79.99 busy and 80 pinned, and
// an efficiency core is pinned from 90. Negative loads fall into the lowest band. So does NaN, and
// infinity on an efficiency core is normal, although a finite 250 on a performance core is pinned;
// a bare comparison with the limit would not give that.
TEST(CoreLoadBand, ClassifiesAtTheLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        bool efficiency;
        double load;
        CoreLoadBand band;
    } cases[] = {
        {true, 89.9, CoreLoadBand::efficiencyNormal},   {true, 90, CoreLoadBand::efficiencyPinned},
        {true, -5, CoreLoadBand::efficiencyNormal},     {true, nan, CoreLoadBand::efficiencyNormal},
        {true, inf, CoreLoadBand::efficiencyNormal},    {false, 49.99, CoreLoadBand::performanceLight},
        {false, 50, CoreLoadBand::performanceBusy},     {false, 79.99, CoreLoadBand::performanceBusy},
        {false, 80, CoreLoadBand::performancePinned},   {false, 250, CoreLoadBand::performancePinned},
        {false, -1, CoreLoadBand::performanceLight},    {false, nan, CoreLoadBand::performanceLight},
        {false, -inf, CoreLoadBand::performanceLight},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyCoreLoad(c.efficiency, c.load), c.band) << c.efficiency << " " << c.load;
    }
}

TEST(CoreLoadBand, LabelsColoursAndRawValuesInOrder) {
    // The three arrays run parallel to allCoreLoadBands. The loop takes its length from there, so
    // a new band needs an entry at the same place in each array, or the loop reads past their
    // ends.
    const char* labels[] = {"Efficiency, normal", "Efficiency, pinned", "Performance, light", "Performance, busy",
                            "Performance, pinned"};
    const char* colours[] = {"green", "yellow", "blue", "orange", "red"};
    const char* raws[] = {"efficiencyNormal", "efficiencyPinned", "performanceLight", "performanceBusy",
                          "performancePinned"};
    for (std::size_t i = 0; i < allCoreLoadBands.size(); ++i) {
        const auto band = allCoreLoadBands[i];
        EXPECT_EQ(coreLoadBandLabel(band), labels[i]);
        EXPECT_EQ(coreLoadBandColorName(band), colours[i]);
        EXPECT_EQ(coreLoadBandRawValue(band), raws[i]);
        EXPECT_EQ(coreLoadBandFromRaw(QString::fromLatin1(raws[i])), band);
    }
    // Matching is exact, so a capital first letter is enough to give no band.
    EXPECT_EQ(coreLoadBandFromRaw("EfficiencyNormal"), std::nullopt);
}

TEST(CoreWorkClass, FromSchedulingPolicyAndNice) {
    // Under kSchedOther the nice value decides: 5 gives efficiency, -5 performance and 0 neither.
    // In the other rows the policy outweighs it: idle stays efficiency even at -10, and round
    // robin stays performance even at 10.
    struct Case {
        int policy, nice;
        CoreWorkClass expected;
    } cases[] = {
        {kSchedOther, 0, CoreWorkClass::unspecified},   {kSchedOther, 5, CoreWorkClass::efficiency},
        {kSchedOther, -5, CoreWorkClass::performance},  {kSchedBatch, 0, CoreWorkClass::efficiency},
        {kSchedIdle, -10, CoreWorkClass::efficiency},   {kSchedFifo, 0, CoreWorkClass::performance},
        {kSchedRoundRobin, 10, CoreWorkClass::performance}, {kSchedDeadline, 0, CoreWorkClass::performance},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workClassForScheduling(c.policy, c.nice), c.expected) << c.policy << " " << c.nice;
    }
    EXPECT_EQ(coreWorkClassTitle(CoreWorkClass::efficiency), "Efficiency");
    EXPECT_EQ(coreWorkClassSymbol(CoreWorkClass::unspecified), "circle.dashed");
    EXPECT_EQ(coreWorkClassFromRaw("performance"), CoreWorkClass::performance);
}

TEST(CoreWorkload, TopProcessesAreStableAndExcludeTheMinimum) {
    CoreWorkload w;
    auto process = [](qint32 id, double performance, double efficiency) {
        CoreWorkProcess p;
        p.id = id;
        p.performance = performance;
        p.efficiency = efficiency;
        return p;
    };
    // The minimum of 0.001 used below is itself excluded, so process 4 drops out for performance
    // and process 1 for efficiency. Processes 1 and 3 tie at 0.5 and keep that order, so rows of
    // equal load do not swap places.
    w.processes = {process(1, 0.5, 0.001), process(2, 1.5, 0), process(3, 0.5, 0.2), process(4, 0.001, 0)};
    auto ids = [](const QList<CoreWorkProcess>& list) {
        QList<qint32> r;
        for (const auto& p : list) r.append(p.id);
        return r;
    };
    EXPECT_EQ(ids(w.topProcesses(CoreWorkClass::performance, 6, 0.001)), (QList<qint32>{2, 1, 3}));
    // The limit cuts the ranked list, so 2 and 1 remain and 3 goes.
    EXPECT_EQ(ids(w.topProcesses(CoreWorkClass::performance, 2, 0.001)), (QList<qint32>{2, 1}));
    EXPECT_EQ(ids(w.topProcesses(CoreWorkClass::efficiency, 6, 0.001)), (QList<qint32>{3}));
    EXPECT_TRUE(w.topProcesses(CoreWorkClass::performance, 0, 0.001).isEmpty());
    for (auto c : allCoreWorkClasses) EXPECT_TRUE(CoreWorkload{}.topProcesses(c, 6, 0.001).isEmpty());
}

TEST(ProcProcessScheduling, ReadsNiceAndPolicyFromStat) {
    // The reader takes its root directory here, so fixture files stand in for the system's own;
    // without an argument, as in the next test, it can find a live process.
    const kestrova::platform::ProcProcessScheduling reader(QStringLiteral(KESTROVA_FIXTURES "/proc-sched"));
    EXPECT_EQ(reader.read(100), (kestrova::platform::ProcessSchedulingInfo{0, 0}));
    // A command name holding spaces and parentheses does not shift the fields.
    EXPECT_EQ(reader.read(200), (kestrova::platform::ProcessSchedulingInfo{5, 19}));
    EXPECT_EQ(reader.read(300), std::nullopt); // truncated line
    EXPECT_EQ(reader.read(400), std::nullopt); // gone
    // No process is listed under id 0, although the system calls in the next test take 0 to mean
    // the caller.
    EXPECT_EQ(reader.read(0), std::nullopt);
}

TEST(ProcProcessScheduling, ReadsThisProcess) {
    const auto self = kestrova::platform::ProcProcessScheduling().read(qint32(getpid()));
    ASSERT_TRUE(self.has_value());
    // Here 0 means the caller, so both sides speak of the same process. The expected values come
    // from the kernel because the test may be started under any nice value or policy.
    EXPECT_EQ(self->nice, getpriority(PRIO_PROCESS, 0));
    EXPECT_EQ(self->policy, sched_getscheduler(0));
}
