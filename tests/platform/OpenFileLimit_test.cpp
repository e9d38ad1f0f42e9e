/*
 * Lowers this process's own soft limit on open files, has it raised, and restores the saved limits
 * before comparing.
 */
#include "platform/OpenFileLimit.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>

using kestrova::platform::raiseOpenFileLimit;

TEST(OpenFileLimit, TheSoftLimitIsRaisedToTheHardOne) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // The soft limit may not exceed the hard one, so a hard limit under 512 is used itself.
    low.rlim_cur = std::min<rlim_t>(saved.rlim_max, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto limit = raiseOpenFileLimit();
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    EXPECT_EQ(limit.soft, static_cast<std::uint64_t>(saved.rlim_max));
    EXPECT_EQ(limit.hard, static_cast<std::uint64_t>(saved.rlim_max));
}
