#include "platform/linux/ProcProcessScheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(ProcProcessScheduling, ReadsNiceAndPolicyFromStat) {
    const kestrova::platform::ProcProcessScheduling reader(QStringLiteral(KESTROVA_FIXTURES "/proc-sched"));
    EXPECT_EQ(reader.read(100), (kestrova::platform::ProcessSchedulingInfo{0, 0}));
    // A command name holding spaces and parentheses does not shift the fields.
    EXPECT_EQ(reader.read(200), (kestrova::platform::ProcessSchedulingInfo{5, 19}));
    EXPECT_EQ(reader.read(300), std::nullopt); // truncated line
    EXPECT_EQ(reader.read(400), std::nullopt); // gone
    EXPECT_EQ(reader.read(0), std::nullopt);
}

TEST(ProcProcessScheduling, ReadsThisProcess) {
    const auto self = kestrova::platform::ProcProcessScheduling().read(qint32(getpid()));
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->nice, getpriority(PRIO_PROCESS, 0));
    EXPECT_EQ(self->policy, sched_getscheduler(0));
}
