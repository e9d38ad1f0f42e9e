/*
 * Checks how a process is given an application name and a desktop entry URL, first against fakes
 * and then against a real desktop entry on disk. The tests edit the process that SetUp puts in a
 * fake table as pid 50 and ask processAppIdentity about it; the answer depends on the executable
 * path the table holds at that moment. Results are cached by path and outlive a test, so the
 * fixture empties the cache before and after each one.
 */
#include "core/ProcessAppIdentity.h"
#include "core/ProcessEnumerator.h"

#include "platform/Port.h"
#include "platform/fake/FakeAppIdentity.h"
#include "platform/fake/FakeProcessTable.h"
#include "platform/linux/DesktopAppIdentity.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace kestrova::core;
using namespace kestrova::platform;

namespace {

class AppIdentityTest : public testing::Test {
protected:
    void SetUp() override {
        clearAppIdentityCache();
        table->add(50, "app");
    }
    void TearDown() override { clearAppIdentityCache(); }

    // Declared ahead of the port, whose initializer reads it: members are built in this order.
    std::shared_ptr<fake::FakeProcessTable> table = std::make_shared<fake::FakeProcessTable>();
    ScopedPort<ProcessTable> tablePort{table};
};

} // namespace

TEST_F(AppIdentityTest, CacheIsEmptiedWhenThe4098thPathArrives) {
    auto ids = std::make_shared<fake::FakeAppIdentity>();
    ScopedPort<AppIdentity> idsPort(ids);
    for (int i = 0; i < 4097; ++i) {
        // Only the path changes, so each of the 4097 rounds is a miss although pid and name stay
        // the same.
        table->processes[50].exe = "/p/" + QByteArray::number(i);
        processAppIdentity(50, QStringLiteral("app"));
    }
    EXPECT_EQ(appIdentityCacheSize(), 4097);
    processAppIdentity(50, QStringLiteral("app")); // a hit: nothing changes
    EXPECT_EQ(appIdentityCacheSize(), 4097);
    EXPECT_EQ(ids->lookups, 4097);

    // The full cache is dropped as a whole, not entry by entry, which leaves just this path.
    table->processes[50].exe = "/p/new";
    EXPECT_EQ(processAppIdentity(50, QStringLiteral("app")).first, QStringLiteral("new"));
    EXPECT_EQ(appIdentityCacheSize(), 1);
}

TEST_F(AppIdentityTest, WithoutAPathTheFallbackNameIsUsedAndNotCached) {
    auto ids = std::make_shared<fake::FakeAppIdentity>();
    ScopedPort<AppIdentity> idsPort(ids);
    // No path is set yet. Plus signs are trimmed from both ends of the fallback, so the name "+"
    // ends up empty.
    const auto v = processAppIdentity(50, QStringLiteral("++helper+"));
    EXPECT_EQ(v.first, QStringLiteral("helper"));
    EXPECT_FALSE(v.second);
    table->processes[50].exe = "";
    EXPECT_EQ(processAppIdentity(50, QStringLiteral("+")).first, QString());
    EXPECT_EQ(appIdentityCacheSize(), 0);
    EXPECT_EQ(ids->lookups, 0);
}

TEST_F(AppIdentityTest, DesktopEntryFromTheXdgDataDirs) {
    const QString dir = kestrova::test::tempRoot() + QStringLiteral("/xdg-data");
    const QString entry = dir + QStringLiteral("/applications/org.example.Notes.desktop");
    ASSERT_TRUE(kestrova::test::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Notes\n"
                                                 "Exec=/opt/notes/bin/notes %U\n"));
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", dir.toUtf8());
    ScopedPort<AppIdentity> idsPort(std::make_shared<linux_::DesktopAppIdentity>());

    table->processes[50].exe = "/opt/notes/bin/notes";
    const auto byExec = processAppIdentity(50, QStringLiteral("notes"));
    table->add(51, "notes-sync").exe = "/opt/notes/bin/sync";
    // This path matches no Exec line; the entry is found through the id inside the scope name,
    // org.example.Notes.
    table->processes[51].scope = QStringLiteral("app-gnome-org.example.Notes-77.scope");
    const auto byScope = processAppIdentity(51, QStringLiteral("notes-sync"));
    table->add(52, "zsh").exe = "/bin/zsh";
    const auto plain = processAppIdentity(52, QStringLiteral("zsh"));
    // Put back before the checks, since a failed ASSERT returns from the test at once.
    qputenv("XDG_DATA_DIRS", saved);

    EXPECT_EQ(byExec.first, QStringLiteral("Notes"));
    ASSERT_TRUE(byExec.second);
    EXPECT_EQ(byExec.second->toLocalFile(), entry);
    EXPECT_EQ(byScope.first, QStringLiteral("Notes"));
    EXPECT_EQ(byScope.second, byExec.second);
    EXPECT_EQ(plain.first, QStringLiteral("zsh"));
    EXPECT_FALSE(plain.second);
}
