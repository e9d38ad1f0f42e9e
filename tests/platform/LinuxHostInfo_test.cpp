/*
 * Checks the machine id, computer name, model and system version against fixture trees, then
 * against the running kernel. Each fixture tree makes a different source answer, down to one where
 * only the system version has a fallback. The parser for environment-style files is tested by
 * itself, and the live test uses it too, to decide whether the kernel's host name is the right
 * thing to compare with.
 */
#include "platform/linux/LinuxHostInfo.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <unistd.h>

using kestrova::platform::linux_::envFileValue;
using kestrova::platform::linux_::LinuxHostInfo;

TEST(LinuxHostInfo, ReadsEachSourceAndItsFallbackFromFixtureTrees) {
    // An empty optional means that the reader must report nothing; the system version has no such
    // state and falls back to "Linux".
    struct Case {
        const char* tree;
        std::optional<QByteArray> id;
        std::optional<QString> name;
        std::optional<QString> model;
        QString system;
    };
    const Case cases[] = {
        {"host-desktop", QByteArray::fromHex("4a1f9c2e7b3d4e5f8a6b7c8d9e0f1a2b"), "Ana\"s Laptop",
         "ThinkPad X1 Carbon Gen 9", "Debian GNU/Linux 12 (bookworm)"},
        // An all-zero /etc/machine-id is a placeholder: the D-Bus copy holds; the device tree names the board.
        {"host-arm", QByteArray::fromHex("b7e2d1c0a9f8e7d6c5b4a3928170f6e5"), "raspberrypi",
         "Raspberry Pi 4 Model B Rev 1.4", "Raspbian GNU/Linux 11 (bullseye)"},
        {"host-blank", std::nullopt, std::nullopt, std::nullopt, "Linux"},
    };
    for (const Case& c : cases) {
        LinuxHostInfo host(kestrova::test::fixture(c.tree));
        EXPECT_EQ(host.machineId(), c.id) << c.tree;
        EXPECT_EQ(host.computerName(), c.name) << c.tree;
        EXPECT_EQ(host.model(), c.model) << c.tree;
        EXPECT_EQ(host.systemVersion(), c.system) << c.tree;
    }
}

TEST(LinuxHostInfo, EnvironmentFileValues) {
    // After C++ unescaping, B reads "with \"quote\" and \\" in the file, so both backslash escapes
    // are exercised.
    const QByteArray text = "A=plain\nB=\"with \\\"quote\\\" and \\\\\"\nC='single $x'\nD=\n #E=no\n";
    EXPECT_EQ(envFileValue(text, "A"), QString("plain"));
    EXPECT_EQ(envFileValue(text, "B"), QString("with \"quote\" and \\"));
    // Single quotes are removed and the dollar sign is kept as it is.
    EXPECT_EQ(envFileValue(text, "C"), QString("single $x"));
    // An empty value counts as absent.
    EXPECT_EQ(envFileValue(text, "D"), std::nullopt);
    // E appears only in a comment line, which is indented.
    EXPECT_EQ(envFileValue(text, "E"), std::nullopt);
}

// Live: the kernel's host name, the boot clock against /proc/uptime, and the real machine id's size.
TEST(LinuxHostInfoLive, AgreesWithTheKernel) {
    LinuxHostInfo host;
    QFile info("/etc/machine-info");
    // A pretty host name may rightly differ from the kernel's, so the comparison is made only when
    // none is set.
    const bool pretty = info.open(QIODevice::ReadOnly) && envFileValue(info.readAll(), "PRETTY_HOSTNAME");
    if (!pretty) {
        char name[256] = {};
        // One byte is held back so that the zeroed buffer stays terminated even if the name is
        // cut.
        ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
        EXPECT_EQ(host.computerName(), QString::fromUtf8(name));
    }
    QFile uptime("/proc/uptime");
    ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
    const double proc = uptime.readAll().split(' ').value(0).toDouble();
    ASSERT_TRUE(host.uptimeSeconds());
    // The two clocks are read one after the other, hence the tolerance of a second.
    EXPECT_NEAR(*host.uptimeSeconds(), proc, 1.0);
    if (const auto id = host.machineId()) {
        // 32 hexadecimal digits decode to 16 bytes.
        EXPECT_EQ(id->size(), 16);
    }
    EXPECT_FALSE(host.systemVersion().isEmpty());
}
