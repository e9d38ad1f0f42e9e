/*
 * Writes autostart entries below a temporary config folder and checks how XdgLoginItems reads them
 * back, then registers the program and compares the entry it produces byte for byte. Status comes
 * from the file's content at the time of the call, so one object can be asked again after each
 * rewrite.
 */
#include "platform/linux/XdgLoginItems.h"

#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"

#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using kestrova::platform::LoginItems;
using kestrova::platform::XdgLoginItems;
using kestrova::platform::fake::FakeAppPaths;

TEST(XdgLoginItems, SwitchedOffOrHiddenEntriesAreNotEnabled) {
    const QString config = kestrova::test::tempRoot() + QStringLiteral("/autostart-cases");
    XdgLoginItems items(config, QStringLiteral("/usr/bin/kestrova"));
    // The last body has no group header at all, so the file exists but is no valid entry.
    for (const char* body : {"[Desktop Entry]\nExec=k\nHidden=true\n",
                             "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", "no group\n"}) {
        ASSERT_TRUE(kestrova::test::writeFile(items.entryPath(), body));
        EXPECT_EQ(items.status(), LoginItems::Status::notRegistered) << body;
    }
    // Hidden counts only in the main group, and a missing autostart key means enabled.
    ASSERT_TRUE(
        kestrova::test::writeFile(items.entryPath(), "[Desktop Entry]\nExec=k\n[Other]\nHidden=true\n"));
    EXPECT_EQ(items.status(), LoginItems::Status::enabled);
    // The quote and the dollar sign each get two backslashes: quoting adds one, and the entry's
    // string escaping doubles it. A plain path stays unquoted.
    EXPECT_EQ(XdgLoginItems::execArgument(QStringLiteral("/a/b\"c$d")), "\"/a/b\\\\\"c\\\\$d\"");
    EXPECT_EQ(XdgLoginItems::execArgument(QStringLiteral("/usr/bin/kestrova")), "/usr/bin/kestrova");
}

// The entry starts what the paths say the program is: the installed program with its icon, or the build.
TEST(XdgLoginItems, TheEntryStartsTheInstalledProgramOrTheBuild) {
    const QString root = kestrova::test::tempRoot() + QStringLiteral("/login-default");
    struct Case {
        std::optional<QString> prefix;
        QString executable;
        QByteArray lines;
    };
    // With a prefix, Exec is built from it and not from the executable, which lies below the root
    // here. Without one the executable is used, quoted for its space, and there is no Icon line.
    for (const Case& c : {Case{QStringLiteral("/usr"), root + "/usr/bin/kestrova",
                               "Exec=/usr/bin/kestrova\nIcon=com.vond.Kestrova\n"},
                          Case{std::nullopt, root + "/build dir/kestrova",
                               "Exec=\"" + (root + "/build dir/kestrova").toUtf8() + "\"\n"}}) {
        // Both cases share one root, so the second registration must replace the first one's file
        // completely.
        auto paths = std::make_shared<FakeAppPaths>(root);
        paths->prefix = c.prefix;
        paths->executable = c.executable;
        // Has to be in place before makeDefault(), which takes its paths from here.
        kestrova::platform::ScopedPort<kestrova::platform::AppPaths> port{paths};
        const auto items = LoginItems::makeDefault();
        ASSERT_EQ(items->registerMain(), std::nullopt);
        QFile entry(root + "/config/autostart/com.vond.Kestrova.desktop");
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nName=Kestrova\n" + c.lines +
                            "X-GNOME-Autostart-enabled=true\n");
        EXPECT_EQ(items->status(), LoginItems::Status::enabled);
    }
}
