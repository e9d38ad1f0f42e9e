/*
 * Checks which paths advice may move to the Trash, judging them without moving anything. A Guard
 * puts fake application paths, user folders and a fake identity in place, and a TrashSafety is
 * then built for its home. From that and a temporary folder advisorTrashRoots() makes the list of
 * roots, and adviceTrashPath() answers with the path to move or with nothing. The Guard has to
 * exist before safety() is called and stay alive while its answers are used.
 */
#include "alerts/SafeToTrash.h"

#include "core/TrashSafety.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeStorageVolume.h"
#include "platform/fake/FakeTrash.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using kestrova::alerts::adviceTrashPath;
using kestrova::alerts::advisorTrashRoots;
using kestrova::core::TrashSafety;
namespace platform = kestrova::platform;

namespace {

// The root is made canonical first, since a link in it would make paths differ from their resolved
// form and be refused for the wrong reason. The home lies two levels down, so there is a folder
// above it that is still inside the test's own.
QString tempHome() {
    const QString h = QFileInfo(kestrova::test::tempRoot()).canonicalFilePath() + "/guard-home/u";
    QDir().mkpath(h + "/.ssh");
    QDir().mkpath(h + "/app");
    QFile::link("/usr/bin", h + "/tools");
    return h;
}

// The shared guard for the home `h`, with the program installed in h/app.
struct Guard {
    // The fakes are put in their ports first and filled in afterwards; that works because each
    // port shares the object with the Guard.
    explicit Guard(const QString& h)
        : paths(std::make_shared<platform::fake::FakeAppPaths>(h)),
          folders(std::make_shared<platform::fake::FakeUserFolders>()),
          user(std::make_shared<platform::fake::FakeUserIdentity>(1000)), scopedPaths(paths),
          scopedFolders(folders), scopedUser(user) {
        paths->executable = h + "/app/kestrova";
        folders->set.home = h;
        folders->set.dataHome = h + "/.local/share";
        folders->set.configHome = h + "/.config";
        folders->set.cacheHome = h + "/.cache";
        folders->set.stateHome = h + "/.local/state";
    }
    TrashSafety safety() const { return TrashSafety::current(folders->set.home); }

    // Declared before the scoped ports because members are built in this order, and a port must be
    // given a fake that already exists.
    std::shared_ptr<platform::fake::FakeAppPaths> paths;
    std::shared_ptr<platform::fake::FakeUserFolders> folders;
    std::shared_ptr<platform::fake::FakeUserIdentity> user;
    platform::ScopedPort<platform::AppPaths> scopedPaths;
    platform::ScopedPort<platform::UserFolders> scopedFolders;
    platform::ScopedPort<platform::UserIdentity> scopedUser;
};

} // namespace

TEST(SafeToTrash, RefusesSystemAndWholeFoldersAcceptsInsideTheRoots) {
    const QString h = tempHome();
    const Guard guard(h);
    const TrashSafety safety = guard.safety();
    // The cases below count on both /tmp and /var/tmp being roots.
    const QStringList roots = advisorTrashRoots(safety, "/tmp");
    const QString own = h + "/app";
    struct Case {
        QString path;
        bool accepted;
    } cases[] = {
        {h, false},
        {h + "/.config", false},
        {h + "/.local", false},
        {h + "/.local/share", false},
        {h + "/.cache", false},
        {"/", false},
        {"/home", false},
        {"/media", false},
        {"/mnt", false},
        {"/usr/local/x", false},
        {"/etc/x", false},
        {"/opt/x", false},
        {"/lib64/x", false},
        {"/libx32/x", false},
        {"/boot/x", false},
        {"/run/x", false},
        {"/root/x", false},
        {"/var/lib/x", false},
        {"/var/tmp", false}, // a root is never inside itself
        {"/tmp", false},
        {"/tmpx", false},    // not inside /tmp
        {"/home/other/x", false},
        {h + "/.ssh/id_ed25519", false},
        {h + "/.gnupg/x", false},
        {h + "/.local/share/keyrings/login.keyring", false},
        {own, false}, // the program's own folder and what is in it
        {own + "/kestrova", false},
        {h + "/tools/x", false}, // a link in the home that leads to /usr/bin
        {h + "/.cache/x", true},
        {h + "/.config/app/state", true},
        {h + "/Downloads/big.iso", true},
        {h + "/Downloads", false}, // a user folder itself
        {"/tmp/x", true},
        {"/var/tmp/x", true},
    };
    // Paths such as .cache/x and Downloads/big.iso are not created here, so they are judged by
    // where they lie. Each failure prints its path, as the cases share one line.
    for (const Case& c : cases)
        EXPECT_EQ(adviceTrashPath(QUrl::fromLocalFile(c.path), roots, safety).has_value(), c.accepted)
            << c.path.toStdString();

    // No address, no known home and an address that is not a local file each lead to a refusal.
    EXPECT_FALSE(adviceTrashPath(QUrl(), roots, safety));
    EXPECT_FALSE(adviceTrashPath(QUrl::fromLocalFile(h + "/x"), roots, TrashSafety::current(QString())));
    EXPECT_FALSE(adviceTrashPath(QUrl("https://example.invalid/x"), roots, safety));
    // "appx/y" starts with the same letters as the program's folder "app", so a plain prefix test
    // would refuse it.
    EXPECT_TRUE(adviceTrashPath(QUrl::fromLocalFile(own + "x/y"), roots, safety)); // a sibling, not inside
}

// A link is judged by where it leads and by what moves, and what moves is the link itself.
TEST(SafeToTrash, ALinkMovesAsTheLink) {
    const QString h = tempHome();
    const Guard guard(h);
    QDir().mkpath(h + "/Downloads/real");
    // QFile::link does not replace an existing entry, so links left by an earlier run are removed
    // first. Removing a link leaves its target alone.
    QFile::remove(h + "/Downloads/toReal");
    QFile::remove(h + "/Downloads/toDocuments");
    QDir().mkpath(h + "/Documents");
    QFile::link(h + "/Downloads/real", h + "/Downloads/toReal");
    QFile::link(h + "/Documents", h + "/Downloads/toDocuments");
    const TrashSafety safety = guard.safety();
    // The roots are empty, so the home alone permits this one. The answer is the link's own path
    // and not Downloads/real.
    EXPECT_EQ(adviceTrashPath(QUrl::fromLocalFile(h + "/Downloads/toReal"), {}, safety), h + "/Downloads/toReal");
    // The link lies in Downloads like the other, but it leads to a user folder and is refused for
    // that.
    EXPECT_FALSE(adviceTrashPath(QUrl::fromLocalFile(h + "/Downloads/toDocuments"), {}, safety));
}

TEST(SafeToTrash, TheTemporaryFolderCountsOnlyWhereItIsSafe) {
    const QString h = tempHome();
    const Guard guard(h);
    const TrashSafety safety = guard.safety();
    // Lies beside the home and not in it, so it can be accepted only as a temporary folder.
    const QString scratch = QFileInfo(kestrova::test::tempRoot()).canonicalFilePath() + "/scratch";
    QDir().mkpath(scratch);
    QFile::link(scratch, QFileInfo(kestrova::test::tempRoot()).canonicalFilePath() + "/scratch-link");
    const QStringList standard{"/tmp", "/var/tmp"};
    // A temporary folder that is turned down leaves the two standard roots in force.
    EXPECT_EQ(advisorTrashRoots(safety, "/"), standard);
    EXPECT_EQ(advisorTrashRoots(safety, QFileInfo(h).absolutePath()), standard); // above the home
    EXPECT_EQ(advisorTrashRoots(safety, h), standard);
    EXPECT_EQ(advisorTrashRoots(safety, "/etc"), standard);
    // The name ends in tmp, but the folder lies in a system one, and that decides.
    EXPECT_EQ(advisorTrashRoots(safety, "/var/lib/tmp"), standard);
    EXPECT_EQ(advisorTrashRoots(safety, ""), standard);
    EXPECT_EQ(advisorTrashRoots(safety, scratch + "-link"), standard); // not canonical
    // An accepted folder comes before the standard two.
    EXPECT_EQ(advisorTrashRoots(safety, scratch), (QStringList{scratch, "/tmp", "/var/tmp"}));
    // A temporary folder that is or holds a user folder.
    QDir().mkpath(h + "/Documents");
    // The folder is created first, so the refusal cannot come from its being absent.
    EXPECT_EQ(advisorTrashRoots(safety, h + "/Documents"), standard);
    // TMPDIR="/" gives "/" no power: a path outside the home and the temporary folders stays refused.
    EXPECT_FALSE(adviceTrashPath(QUrl::fromLocalFile("/data/x"), advisorTrashRoots(safety, "/"), safety));
    // The counterpart of the line above: the same kind of path is accepted once its temporary
    // folder counts as a root.
    EXPECT_TRUE(adviceTrashPath(QUrl::fromLocalFile(scratch + "/x"), advisorTrashRoots(safety, scratch), safety));
}

TEST(SafeToTrash, PathContainment) {
    using kestrova::core::isPathSameOrInside;
    // Containment goes by whole path components, so "/tmpx" is not in "/tmp", while a slash at the
    // end of the folder makes no difference.
    EXPECT_FALSE(isPathSameOrInside("/tmpx", "/tmp"));
    EXPECT_TRUE(isPathSameOrInside("/tmp/x", "/tmp/"));
    // Here a folder counts as inside itself, so adviceTrashPath() has to exclude the roots on its
    // own.
    EXPECT_TRUE(isPathSameOrInside("/tmp", "/tmp"));
    EXPECT_TRUE(isPathSameOrInside("/anything", "/"));
    // An empty path on either side matches nothing, so a missing value cannot stand for the whole
    // disk.
    EXPECT_FALSE(isPathSameOrInside("", "/tmp"));
    EXPECT_FALSE(isPathSameOrInside("/tmp/x", ""));
}
