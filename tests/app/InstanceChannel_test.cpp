/*
 * Checks which folder instanceLockFolder picks: the runtime folder if its facts pass, else our
 * cache folder, else an empty string. The facts come from each row through a callable, so the rows
 * can describe other owners and modes without creating such folders.
 */
#include "app/InstanceChannel.h"

#include <gtest/gtest.h>


using kestrova::app::FolderFacts;
using kestrova::app::instanceLockFolder;

TEST(InstanceLockFolder, NeverASharedOrForeignFolder) {
    constexpr unsigned me = 1000, other = 1001;
    const QString runtime = QStringLiteral("/run/user/1000");
    const QString own = QStringLiteral("/home/me/.cache/com.vond.Kestrova/instance");
    // Rows that spell out their facts vary this set: a foreign owner changes only the user id,
    // 0777 and 0755 change only the mode.
    const FolderFacts mine{true, true, me, 0700};
    const struct {
        const char* what;
        QString runtimeDir;
        FolderFacts runtimeFacts;
        FolderFacts ownFacts;
        QString expected;
    } cases[] = {
        {"a private runtime folder", runtime, mine, mine, runtime},
        {"no runtime folder: our own cache folder", QString(), {}, mine, own},
        {"a runtime folder of another user", runtime, {true, true, other, 0700}, mine, own},
        {"a runtime folder others can write", runtime, {true, true, me, 0777}, mine, own},
        {"a link where the runtime folder should be", runtime, {true, false, me, 0777}, mine, own},
        {"a relative runtime folder", QStringLiteral("run/user"), mine, mine, own},
        {"our cache folder taken by another user", QString(), {}, {true, true, other, 0700}, QString()},
        {"our cache folder open to others", QString(), {}, {true, true, me, 0755}, QString()},
        {"our cache folder missing", QString(), {}, {}, QString()},
    };
    for (const auto& c : cases) {
        // Only the exact `own` path gets ownFacts; a differently spelled cache path would be
        // judged by runtimeFacts.
        const auto facts = [&](const QString& path) { return path == own ? c.ownFacts : c.runtimeFacts; };
        EXPECT_EQ(instanceLockFolder(c.runtimeDir, QStringLiteral("/home/me/.cache"), me, facts), c.expected)
            << c.what;
    }
}
