#include "platform/linux/DpkgPackageOwnership.h"

#include "TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

using kestrova::platform::linux_::DpkgPackageOwnership;

namespace {

// Three installed packages and one removed: python3 needs python3-minimal, tool needs it through the
// virtual name python3-any that python3-minimal provides, and the removed one counts for nothing.
const QByteArray status = "Package: python3-minimal\nStatus: install ok installed\nProvides: python3-any (= 3.11)\n"
                          "Depends: libc6 (>= 2.34)\n\n"
                          "Package: python3\nStatus: install ok installed\nPre-Depends: python3-minimal (= 3.11.2-1)\n\n"
                          "Package: tool\nStatus: install ok installed\nDepends: libfoo | python3-any:any,\n"
                          " zlib1g\n\n"
                          "Package: gone\nStatus: deinstall ok config-files\nDepends: python3-minimal\n\n"
                          "Package: libc6\nStatus: install ok installed";

} // namespace

TEST(DpkgPackageOwnership, OwnersAndTheInstalledPackagesThatNeedThem) {
    const QString root = kestrova::test::tempRoot() + "/dpkg-root";
    ASSERT_TRUE(kestrova::test::writeFile(root + "/var/lib/dpkg/status", status));
    // The file name carries an architecture, yet the owner is expected as the bare
    // python3-minimal.
    ASSERT_TRUE(kestrova::test::writeFile(root + "/var/lib/dpkg/info/python3-minimal:amd64.list",
                                          "/.\n/usr\n/usr/bin\n/usr/bin/python3.11"));
    ASSERT_TRUE(kestrova::test::writeFile(root + "/var/lib/dpkg/info/tool.list", "/usr/bin/tool\n"));
    DpkgPackageOwnership packages(root);
    EXPECT_EQ(packages.ownerOf("/usr/bin/python3.11"), "python3-minimal"); // last line, no final newline
    EXPECT_EQ(packages.ownerOf("/usr/bin/tool"), "tool");
    EXPECT_EQ(packages.ownerOf("/usr/bin/python3"), std::nullopt); // no prefix matches
    EXPECT_EQ(packages.ownerOf(""), std::nullopt);
    // python3 counts through Pre-Depends, and tool through its second alternative, where the :any
    // qualifier is not part of the name.
    EXPECT_EQ(packages.dependentsOf("python3-minimal"), (QStringList{"python3", "tool"}));
    // The version condition in "libc6 (>= 2.34)" is not part of the name either.
    EXPECT_EQ(packages.dependentsOf("libc6"), QStringList{"python3-minimal"});
    EXPECT_TRUE(packages.dependentsOf("tool").isEmpty());
    // A root without a status file gives an empty list.
    EXPECT_TRUE(DpkgPackageOwnership(root + "/none").dependentsOf("python3-minimal").isEmpty());
}
