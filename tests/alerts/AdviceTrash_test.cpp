/*
 * Moves advice items to the Trash and checks the counts and the message made from them. The first
 * test goes through the real trash code in a sandbox home and looks at the files afterwards. The
 * second uses a fake trash to force a failure. In both, the user identity is replaced by a fake,
 * because the superuser is refused every move.
 */
#include "../storage/TrashSandbox.h"

#include "alerts/AdviceTrash.h"
#include "platform/Port.h"
#include "platform/fake/FakeTrash.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kestrova;
using alerts::AdviceTrashCounts;

// Three items through the real trash, one of them refused: two land in the Trash with their info files,
// the refused one stays, nothing is deleted.
TEST(AdviceTrash, MovesWhatTheGuardAcceptsIntoTheRealTrash) {
    const QString home = test::trashSandboxHome();
    platform::ScopedPort<platform::UserIdentity> user(std::make_shared<platform::fake::FakeUserIdentity>(1000));
    const QString folder = test::trashSandboxFolder("advisor");
    // These stop the test on failure, since a file that was never written could also be counted as
    // not moved.
    ASSERT_TRUE(test::writeFile(folder + "/a.log", "a"));
    ASSERT_TRUE(test::writeFile(folder + "/b.log", "b"));
    ASSERT_TRUE(test::writeFile(home + "/.ssh/advisor-key", "secret"));

    // The refused item stands in the middle, so b.log arriving in the Trash shows that a refusal
    // does not end the run.
    const auto counts = alerts::trashAdviceItems({QUrl::fromLocalFile(folder + "/a.log"),
                                                  QUrl::fromLocalFile(home + "/.ssh/advisor-key"),
                                                  QUrl::fromLocalFile(folder + "/b.log")});
    // The first number is what moved, the second what did not.
    EXPECT_EQ(counts, (AdviceTrashCounts{2, 1}));
    EXPECT_EQ(alerts::trashOutcomeMessage(counts), "Moved 2; 1 couldn't be moved.");
    EXPECT_TRUE(QFile::exists(home + "/.ssh/advisor-key"));
    EXPECT_FALSE(QFile::exists(folder + "/a.log"));
    const QString trash = home + "/.local/share/Trash";
    // A trashed file has two parts under the freedesktop.org layout: the content in files/ and a
    // record of the same name plus .trashinfo in info/.
    for (const char* name : {"a.log", "b.log"}) {
        EXPECT_TRUE(QFile::exists(trash + "/files/" + name)) << name;
        EXPECT_TRUE(QFile::exists(trash + "/info/" + name + ".trashinfo")) << name;
    }
}

TEST(AdviceTrash, FailuresAreCountedAndTheRestGoOn) {
    const QString home = test::trashSandboxHome();
    platform::ScopedPort<platform::UserIdentity> user(std::make_shared<platform::fake::FakeUserIdentity>(1000));
    auto trash = std::make_shared<platform::fake::FakeTrash>();
    platform::ScopedPort<platform::Trash> port(trash);
    const QString folder = test::trashSandboxFolder("advisor-fail");
    // The failure is keyed by the full path, so only x fails and y goes through.
    trash->failures.insert(folder + "/x", "Permission denied");
    const auto counts =
        alerts::trashAdviceItems({QUrl::fromLocalFile(folder + "/x"), QUrl::fromLocalFile(folder + "/y")});
    EXPECT_EQ(counts, (AdviceTrashCounts{1, 1}));
    // The refused x is listed as well, so the fake records attempts in call order, not only
    // successes.
    EXPECT_EQ(trash->movedPaths(), (QStringList{folder + "/x", folder + "/y"}));

    // As the superuser nothing moves at all.
    platform::ScopedPort<platform::UserIdentity> root(std::make_shared<platform::fake::FakeUserIdentity>(0));
    // The same y moved a moment ago for user 1000, so the identity alone makes the difference.
    EXPECT_EQ(alerts::trashAdviceItems({QUrl::fromLocalFile(folder + "/y")}), (AdviceTrashCounts{0, 1}));

    // Without failures the text is a plain sentence with a singular form for 1. With a failure it
    // gives both numbers, even when 0 moved.
    struct Case {
        AdviceTrashCounts counts;
        const char* text;
    } texts[] = {{{1, 0}, "Moved 1 item to the Trash."},
                 {{3, 0}, "Moved 3 items to the Trash."},
                 {{0, 2}, "Moved 0; 2 couldn't be moved."}};
    for (const Case& c : texts) EXPECT_EQ(alerts::trashOutcomeMessage(c.counts), c.text);
}
