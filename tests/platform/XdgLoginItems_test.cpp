#include "platform/linux/XdgLoginItems.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using kestrova::platform::LoginItems;
using kestrova::platform::XdgLoginItems;

TEST(XdgLoginItems, SwitchedOffOrHiddenEntriesAreNotEnabled) {
    const QString config = kestrova::test::tempRoot() + QStringLiteral("/autostart-cases");
    XdgLoginItems items(config, QStringLiteral("/usr/bin/kestrova"));
    for (const char* body : {"[Desktop Entry]\nExec=k\nHidden=true\n",
                             "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", "no group\n"}) {
        ASSERT_TRUE(kestrova::test::writeFile(items.entryPath(), body));
        EXPECT_EQ(items.status(), LoginItems::Status::notRegistered) << body;
    }
    ASSERT_TRUE(
        kestrova::test::writeFile(items.entryPath(), "[Desktop Entry]\nExec=k\n[Other]\nHidden=true\n"));
    EXPECT_EQ(items.status(), LoginItems::Status::enabled);
    EXPECT_EQ(XdgLoginItems::execArgument(QStringLiteral("/a/b\"c$d")), "\"/a/b\\\\\"c\\\\$d\"");
    EXPECT_EQ(XdgLoginItems::execArgument(QStringLiteral("/usr/bin/kestrova")), "/usr/bin/kestrova");
}
