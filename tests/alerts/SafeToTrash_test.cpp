#include "alerts/SafeToTrash.h"

#include "core/TrashSafety.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using kestrova::alerts::advisorTrashRoots;
using kestrova::alerts::isSafeToTrash;

namespace {

QString tempHome() {
    const QString h = QFileInfo(kestrova::test::tempRoot()).canonicalFilePath() + "/guard-home/u";
    QDir().mkpath(h + "/.ssh");
    QDir().mkpath(h + "/app");
    QFile::link("/usr/bin", h + "/tools");
    return h;
}

} // namespace

TEST(SafeToTrash, RefusesSystemAndWholeFoldersAcceptsInsideTheRoots) {
    const QString h = tempHome();
    const QStringList roots = advisorTrashRoots(h, "/tmp");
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
        {"/tmp/x", true},
        {"/var/tmp/x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeToTrash(QUrl::fromLocalFile(c.path), h, roots, own), c.accepted) << c.path.toStdString();

    EXPECT_FALSE(isSafeToTrash(QUrl(), h, roots, own));
    EXPECT_FALSE(isSafeToTrash(QUrl::fromLocalFile(h + "/x"), QString(), roots, own));
    EXPECT_FALSE(isSafeToTrash(QUrl("https://example.invalid/x"), h, roots, own));
    EXPECT_TRUE(isSafeToTrash(QUrl::fromLocalFile(own + "x/y"), h, roots, own)); // a sibling, not inside
}

TEST(SafeToTrash, TheTemporaryFolderCountsOnlyWhereItIsSafe) {
    const QString h = tempHome();
    const QString scratch = QFileInfo(kestrova::test::tempRoot()).canonicalFilePath() + "/scratch";
    QDir().mkpath(scratch);
    QFile::link(scratch, QFileInfo(kestrova::test::tempRoot()).canonicalFilePath() + "/scratch-link");
    const QStringList standard{"/tmp", "/var/tmp"};
    EXPECT_EQ(advisorTrashRoots(h, "/"), standard);
    EXPECT_EQ(advisorTrashRoots(h, QFileInfo(h).absolutePath()), standard); // above the home
    EXPECT_EQ(advisorTrashRoots(h, h), standard);
    EXPECT_EQ(advisorTrashRoots(h, "/etc"), standard);
    EXPECT_EQ(advisorTrashRoots(h, "/var/lib/tmp"), standard);
    EXPECT_EQ(advisorTrashRoots(h, ""), standard);
    EXPECT_EQ(advisorTrashRoots(h, scratch + "-link"), standard); // not canonical
    EXPECT_EQ(advisorTrashRoots(h, scratch), (QStringList{scratch, "/tmp", "/var/tmp"}));
    // TMPDIR="/" gives "/" no power: a path outside the home and the temporary folders stays refused.
    EXPECT_FALSE(isSafeToTrash(QUrl::fromLocalFile("/data/x"), h, advisorTrashRoots(h, "/"), std::nullopt));
    EXPECT_TRUE(isSafeToTrash(QUrl::fromLocalFile(scratch + "/x"), h, advisorTrashRoots(h, scratch), std::nullopt));
}

TEST(SafeToTrash, PathContainment) {
    using kestrova::core::isPathSameOrInside;
    EXPECT_FALSE(isPathSameOrInside("/tmpx", "/tmp"));
    EXPECT_TRUE(isPathSameOrInside("/tmp/x", "/tmp/"));
    EXPECT_TRUE(isPathSameOrInside("/tmp", "/tmp"));
    EXPECT_TRUE(isPathSameOrInside("/anything", "/"));
    EXPECT_FALSE(isPathSameOrInside("", "/tmp"));
    EXPECT_FALSE(isPathSameOrInside("/tmp/x", ""));
}
