/*
 * Checks that nice and policy are taken from a process's stat line, using fixture files, the
 * parser alone and the kernel's own answers for the running test. A line that fails to parse gives
 * nullopt, not partial values.
 */
#include "platform/linux/ProcProcessScheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(ProcProcessScheduling, ReadsNiceAndPolicyFromStat) {
    const kestrova::platform::ProcProcessScheduling reader(QStringLiteral(KESTROVA_FIXTURES "/proc-sched"));
    // Policy comes first, then nice: {5, 19} below is policy 5 at nice 19.
    EXPECT_EQ(reader.read(100), (kestrova::platform::ProcessSchedulingInfo{0, 0}));
    // A command name holding spaces and parentheses does not shift the fields.
    EXPECT_EQ(reader.read(200), (kestrova::platform::ProcessSchedulingInfo{5, 19}));
    EXPECT_EQ(reader.read(300), std::nullopt); // truncated line
    EXPECT_EQ(reader.read(400), std::nullopt); // gone
    EXPECT_EQ(reader.read(0), std::nullopt);
}

TEST(ProcProcessScheduling, ReadsTheLineAsTheProcessTableDoes) {
    using kestrova::platform::ProcProcessScheduling;
    // Only utime (field 14), nice (19) and policy (41) vary.
    const auto line = [](const char* nice, const char* utime, const char* policy) {
        return QByteArray("9 (a b) S 1 9 9 0 -1 4194560 0 0 0 0 ") + utime + " 0 0 0 20 " + nice +
               " 1 0 300 1000 200 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 " + policy + " 0 0 0";
    };
    EXPECT_EQ(ProcProcessScheduling::parseStat(line("-5", "7", "3")),
              (kestrova::platform::ProcessSchedulingInfo{.policy = 3, .nice = -5}));
    EXPECT_EQ(ProcProcessScheduling::parseStat(line("99", "7", "0")), std::nullopt);  // no nice the kernel gives
    EXPECT_EQ(ProcProcessScheduling::parseStat(line("0", "7", "200")), std::nullopt); // nor a policy
    // The result holds no utime, yet a malformed one rejects the line.
    EXPECT_EQ(ProcProcessScheduling::parseStat(line("0", "x", "0")), std::nullopt);   // a damaged line
}

TEST(ProcProcessScheduling, ReadsThisProcess) {
    const auto self = kestrova::platform::ProcProcessScheduling().read(qint32(getpid()));
    ASSERT_TRUE(self.has_value());
    // The 0 means the caller, so this holds whatever nice and policy the test was started with.
    EXPECT_EQ(self->nice, getpriority(PRIO_PROCESS, 0));
    EXPECT_EQ(self->policy, sched_getscheduler(0));
}
