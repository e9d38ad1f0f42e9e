/*
 * Checks how a scheduling policy and nice value map to a work class, and how CoreWorkload ranks
 * its processes within one class.
 */
#include "core/CoreWorkClass.h"
#include "core/CoreWorkload.h"

#include <gtest/gtest.h>

using namespace kestrova::core;

// The policy decides first: batch and idle mean efficiency even at nice -10, and the real-time
// policies mean performance even at nice 10. Nice counts only under kSchedOther, where its sign
// picks the class and 0 leaves it unspecified.
TEST(CoreWorkClass, FromSchedulingPolicyAndNice) {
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
    // Processes 1 and 3 tie at 0.5 and must keep their order in the list, which gives 2, 1, 3.
    // Process 4 sits exactly on the minimum of 0.001 and is left out, as is process 1 for
    // efficiency.
    w.processes = {process(1, 0.5, 0.001), process(2, 1.5, 0), process(3, 0.5, 0.2), process(4, 0.001, 0)};
    auto ids = [](const QList<CoreWorkProcess>& list) {
        QList<qint32> r;
        for (const auto& p : list) r.append(p.id);
        return r;
    };
    EXPECT_EQ(ids(w.topProcesses(CoreWorkClass::performance, 6, 0.001)), (QList<qint32>{2, 1, 3}));
    EXPECT_EQ(ids(w.topProcesses(CoreWorkClass::performance, 2, 0.001)), (QList<qint32>{2, 1}));
    EXPECT_EQ(ids(w.topProcesses(CoreWorkClass::efficiency, 6, 0.001)), (QList<qint32>{3}));
    EXPECT_TRUE(w.topProcesses(CoreWorkClass::performance, 0, 0.001).isEmpty());
    // An empty workload gives an empty list for each class.
    for (auto c : allCoreWorkClasses) EXPECT_TRUE(CoreWorkload{}.topProcesses(c, 6, 0.001).isEmpty());
}
