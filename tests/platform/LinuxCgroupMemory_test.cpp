/*
 * Writes miniature /proc and /sys/fs/cgroup trees and checks how many bytes the process may still
 * allocate before its memory cgroup is full. The group's path comes from proc/self/cgroup, and the
 * headroom is limit minus usage, read from the v2 or the v1 file names. No value means that no
 * limit applies or none could be found, which differs from zero, a group already full.
 */
#include "platform/linux/LinuxCgroupMemory.h"

#include "TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrova::platform::LinuxCgroupMemory;

namespace {

// One file of the tree; the path is relative to the root and has no leading slash.
struct File {
    const char* path;
    const char* text;
};

// The folder is removed on return, so the headroom is read while it still exists. Each call starts
// from an empty tree.
std::optional<quint64> headroomOf(std::initializer_list<File> files) {
    QTemporaryDir dir(kestrova::test::tempRoot() + QStringLiteral("/cgroup-XXXXXX"));
    for (const auto& f : files) {
        kestrova::test::writeFile(dir.path() + QLatin1Char('/') + QString::fromLatin1(f.path), f.text);
    }
    return LinuxCgroupMemory(dir.path()).headroomBytes();
}

} // namespace

// In the first case the group has 8000 - 6000 = 2000 left but its parent only 5000 - 4500 = 500,
// so the parent decides.
TEST(LinuxCgroupMemory, HeadroomFromEitherHierarchy) {
    // v2: the tightest of the group and its ancestors.
    EXPECT_EQ(headroomOf({{"proc/self/cgroup", "0::/user.slice/app.scope\n"},
                          {"sys/fs/cgroup/user.slice/app.scope/memory.max", "8000\n"},
                          {"sys/fs/cgroup/user.slice/app.scope/memory.current", "6000\n"},
                          {"sys/fs/cgroup/user.slice/memory.max", "5000\n"},
                          {"sys/fs/cgroup/user.slice/memory.current", "4500\n"}}),
              500u);
    // The word "max" is v2's way of saying unlimited.
    EXPECT_EQ(headroomOf({{"proc/self/cgroup", "0::/a\n"},
                          {"sys/fs/cgroup/a/memory.max", "max\n"},
                          {"sys/fs/cgroup/a/memory.current", "6000\n"}}),
              std::nullopt);
    // Usage above the limit leaves no room, never a wrapped-around figure.
    EXPECT_EQ(headroomOf({{"proc/self/cgroup", "0::/a\n"},
                          {"sys/fs/cgroup/a/memory.max", "100\n"},
                          {"sys/fs/cgroup/a/memory.current", "150\n"}}),
              0u);
    // v1, with the memory controller listed among others.
    EXPECT_EQ(headroomOf({{"proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/docker/abc\n0::/\n"},
                          {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "1073741824\n"},
                          {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", "73741824\n"}}),
              1000000000u);
    // In a container only the namespace root is mounted; v1 spells "no limit" as a huge number.
    EXPECT_EQ(headroomOf({{"proc/self/cgroup", "4:memory:/process_api/8b5e\n"},
                          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "2000\n"},
                          {"sys/fs/cgroup/memory/memory.usage_in_bytes", "500\n"}}),
              1500u);
    // This limit is 2^63 - 4096; taken literally, it would give an absurd headroom.
    EXPECT_EQ(headroomOf({{"proc/self/cgroup", "4:memory:/\n"},
                          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                          {"sys/fs/cgroup/memory/memory.usage_in_bytes", "500\n"}}),
              std::nullopt);
    // With no files at all the answer is also no value.
    EXPECT_EQ(headroomOf({}), std::nullopt);
}
