#include "TrashSandbox.h"
#include "TestEnv.h"
#include "core/PathCanonical.h"
#include "core/TrashSafety.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeTrash.h"
#include "platform/linux/GioTrash.h"
#include "platform/linux/ProcMountPoints.h"
#include "storage/ReclaimGuard.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;
using kestrova::core::TrashSafety;
using kestrova::platform::AppPaths;
using kestrova::platform::MountPoints;
using kestrova::platform::ScopedPort;
using kestrova::platform::UserIdentity;
using kestrova::platform::fake::FakeAppPaths;
using kestrova::platform::fake::FakeMountPoints;
using kestrova::platform::fake::FakeUserIdentity;
using kestrova::platform::linux_::ProcMountPoints;

namespace {

void touch(const QString& path) {
    ASSERT_TRUE(kestrova::test::writeFile(path, "x"));
}

void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << qPrintable(at);
}

StorageLocation trashable(const QString& path, ReclaimRank rank = ReclaimRank::holdsState) {
    return {path, QStringLiteral("Downloads"), StorageCategory::userData, rank, QStringLiteral("Your downloads."),
            ReclaimMethod::trashContents()};
}

// A home with Downloads, an ordinary folder elsewhere in it, its XDG folders, the program installed in
// Downloads/deep/bin and a mount below Downloads/"with space"/inner read from a mountinfo file.
class ReclaimGuard : public ::testing::Test {
protected:
    void SetUp() override {
        home = kestrova::test::trashSandboxFolder(QStringLiteral("guard"));
        downloads = home + "/Downloads";
        for (const char* dir : {"Downloads/sub", "Downloads/deep/bin", "Downloads/with space/inner", "Projects/work",
                                ".local/share", ".config", ".cache", "Documents"})
            ASSERT_TRUE(QDir().mkpath(home + "/" + dir));
        touch(downloads + "/a.txt");
        touch(downloads + "/sub/b.txt");
        touch(downloads + "/deep/bin/kestrova");
        touch(downloads + "/deep/bin/other");
        touch(home + "/Documents/x");
        link(home + "/Projects", downloads + "/toProjects");
        link(home + "/.local/share", downloads + "/toShare");
        link(QStringLiteral("/"), downloads + "/toRoot");
        link(home, downloads + "/toHome");
        link(downloads + "/loopA", downloads + "/loopB");
        link(downloads + "/loopB", downloads + "/loopA");
        // The kernel writes a blank in a mount point as \040.
        const QByteArray mounts = "22 1 8:1 / / rw - ext4 /dev/vda rw\n"
                                  "40 22 0:5 / " + QFile::encodeName(downloads) +
                                  "/with\\040space/inner rw - tmpfs tmpfs rw\n";
        ASSERT_TRUE(kestrova::test::writeFile(home + "/root/proc/self/mountinfo", mounts));

        auto paths = std::make_shared<FakeAppPaths>(home);
        paths->executable = downloads + "/deep/bin/kestrova";
        appPaths.emplace(paths);
        mountPorts.emplace(std::make_shared<ProcMountPoints>(home + "/root"));
        user.emplace(std::make_shared<FakeUserIdentity>(1000));
    }

    std::optional<QString> judge(const QString& entry, const StorageLocation& location,
                                 ReclaimRank rank = ReclaimRank::rebuilds, const QString& h = {}) {
        const QString homePath = h.isNull() ? home : h;
        return reclaimTrashPath(QUrl::fromLocalFile(entry), location, rank, homePath, std::nullopt,
                                TrashSafety::current(homePath));
    }

    QString home;
    QString downloads;
    std::optional<ScopedPort<AppPaths>> appPaths;
    std::optional<ScopedPort<MountPoints>> mountPorts;
    std::optional<ScopedPort<UserIdentity>> user;
};

TEST_F(ReclaimGuard, TableOfEntries) {
    const StorageLocation loc = trashable(downloads);
    struct Case {
        const char* entry;
        bool allowed;
    };
    const Case cases[] = {
        {"a.txt", true},
        {"sub", true},
        {"sub/b.txt", false},              // a grandchild
        {"", false},                       // the folder itself
        {"toProjects", true},              // a link to an ordinary folder of the home
        {"toShare", false},                // a link to ~/.local/share
        {"toRoot", false},                 // a link to "/"
        {"toHome", false},                 // a link to the home
        {"loopA", true},                   // a link loop: only the link itself would move
        {"sub/..", false},                 // ".." as the name
        {"sub/../a.txt", true},            // the kernel's parent is Downloads
        {"../Documents/x", false},         // ".." out of the location
        {"a.txt/", true},                  // a trailing slash names the same child
        {"deep", false},                   // holds the program's install folder
        {"with space", false},             // holds a mount point
        {"missing-name", true},            // nothing there: the move itself fails later
    };
    for (const Case& c : cases) {
        const QString entry = QString::fromUtf8(c.entry).isEmpty() ? downloads : downloads + "/" + c.entry;
        const auto path = judge(entry, loc);
        EXPECT_EQ(path.has_value(), c.allowed) << c.entry;
        if (path) {
            // The move names the checked parent and the entry's own name, never a link's target.
            EXPECT_TRUE(path->startsWith(downloads + "/")) << c.entry;
            EXPECT_FALSE(path->mid(downloads.size() + 1).contains('/')) << c.entry;
        }
    }
    EXPECT_EQ(judge(downloads + "/toProjects", loc), downloads + "/toProjects");
}

TEST_F(ReclaimGuard, LocationsAndRanks) {
    EXPECT_FALSE(judge(downloads + "/a.txt", trashable(downloads, ReclaimRank::protected_)));
    for (auto method : {ReclaimMethod::review(), ReclaimMethod::cacheCleaner(), ReclaimMethod::command("x")}) {
        StorageLocation loc = trashable(downloads);
        loc.method = method;
        EXPECT_FALSE(judge(downloads + "/a.txt", loc));
    }
    EXPECT_FALSE(judge(downloads + "/a.txt", trashable(downloads), ReclaimRank::protected_));
    EXPECT_TRUE(judge(downloads + "/a.txt", trashable(downloads), ReclaimRank::holdsState));
    // A location that is the home, an XDG base folder, or outside the home.
    for (const QString& root : {home, home + "/.local/share", home + "/.config", home + "/.cache",
                                kestrova::test::trashSandboxHome() + "/.."}) {
        QDir(root).mkpath(".");
        EXPECT_FALSE(judge(root + "/whatever", trashable(root))) << qPrintable(root);
    }
    // The program's folder and its files.
    const StorageLocation bin = trashable(downloads + "/deep/bin");
    EXPECT_FALSE(judge(downloads + "/deep/bin/kestrova", bin));
    EXPECT_FALSE(judge(downloads + "/deep/bin/other", bin));
    // A bundle path given by the caller: the bundle and what holds it are refused, a sibling is not.
    const StorageLocation loc = trashable(downloads);
    const TrashSafety safety = TrashSafety::current(home);
    const std::optional<QString> bundle = downloads + "/sub/b.txt";
    EXPECT_FALSE(reclaimTrashPath(QUrl::fromLocalFile(downloads + "/sub"), loc, ReclaimRank::rebuilds, home, bundle,
                                  safety));
    EXPECT_TRUE(reclaimTrashPath(QUrl::fromLocalFile(downloads + "/a.txt"), loc, ReclaimRank::rebuilds, home, bundle,
                                 safety));
}

TEST_F(ReclaimGuard, SuperuserAndUnusableHomes) {
    const StorageLocation loc = trashable(downloads);
    {
        ScopedPort<UserIdentity> root(std::make_shared<FakeUserIdentity>(0));
        EXPECT_FALSE(judge(downloads + "/a.txt", loc));
    }
    EXPECT_FALSE(judge(downloads + "/a.txt", loc, ReclaimRank::rebuilds, QStringLiteral("/")));
    EXPECT_FALSE(judge(downloads + "/a.txt", loc, ReclaimRank::rebuilds, QString("")));
    EXPECT_FALSE(judge(downloads + "/a.txt", loc, ReclaimRank::rebuilds, downloads + "/a.txt"));
    EXPECT_TRUE(judge(downloads + "/a.txt", loc));
}

TEST(ProcMountPoints, ReadsTheMountPointField) {
    const QStringList points = ProcMountPoints::parse(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "41 22 0:40 /x /media/my\\040disk\\011tab rw - ext4 /dev/sdb1 rw\n\n");
    EXPECT_EQ(points, (QStringList{"/", "/media/my disk\ttab"}));
    EXPECT_TRUE(ProcMountPoints("/").mountPoints().contains("/"));
    EXPECT_TRUE(ProcMountPoints("/nonexistent-root").mountPoints().isEmpty());
}

// Thousands of random entry paths against the guard; whatever it approves must, by an independent
// realpath, be a direct child of the location, and approving must change nothing outside it.
TEST_F(ReclaimGuard, RandomPathsNeverEscape) {
    const quint32 seed = QRandomGenerator::global()->generate();
    std::printf("guard property seed: %u\n", seed);
    QRandomGenerator random(seed);
    const QString canary = home + "/Documents/x";
    const QString outsideCanary = kestrova::test::trashSandboxHome() + "/canary";
    touch(outsideCanary);
    QFile::setPermissions(canary, QFile::ReadOwner | QFile::WriteOwner);

    const QStringList parts{"..", ".", "", "sub", "a.txt", "b.txt", "toProjects", "toShare", "toRoot", "toHome",
                            "loopA", "deep", "bin", "with space", "Downloads", "Documents", "x",
                            QFile::decodeName("caf\xc3\xa9"), QFile::decodeName("bad\xff\xfe"), "work"};
    const StorageLocation loc = trashable(downloads);
    const TrashSafety safety = TrashSafety::current(home);
    char resolved[PATH_MAX];
    ::realpath(QFile::encodeName(downloads).constData(), resolved);
    const QByteArray realLocation(resolved);
    kestrova::platform::linux_::GioTrash trash;
    int approved = 0;
    for (int i = 0; i < 4000; ++i) {
        QString path = random.bounded(4) == 0 ? home : downloads;
        const int depth = 1 + random.bounded(4);
        for (int d = 0; d < depth; ++d) path += "/" + parts[random.bounded(parts.size())];
        if (random.bounded(5) == 0) path += "/";
        if (random.bounded(7) == 0) path.replace(downloads, downloads + "//");
        const auto moved = reclaimTrashPath(QUrl::fromLocalFile(path), loc, ReclaimRank::rebuilds, home,
                                            std::nullopt, safety);
        if (!moved) continue;
        ++approved;
        const QByteArray bytes = QFile::encodeName(*moved);
        const qsizetype slash = bytes.lastIndexOf('/');
        const QByteArray name = bytes.mid(slash + 1);
        ASSERT_TRUE(::realpath(bytes.left(slash).constData(), resolved) != nullptr) << bytes.constData();
        EXPECT_EQ(QByteArray(resolved), realLocation) << "seed " << seed << ": " << qPrintable(path);
        EXPECT_FALSE(name.isEmpty() || name == "." || name == "..") << qPrintable(path);
        // What the entry leads to is never the home, a folder above it, or an XDG folder.
        if (::realpath(bytes.constData(), resolved) != nullptr) {
            const QString target = QFile::decodeName(resolved);
            EXPECT_FALSE(kestrova::core::isPathSameOrInside(home, target)) << qPrintable(path);
            EXPECT_NE(target, home + "/.local/share") << qPrintable(path);
        }
        // Really move what was approved: only the location's children may go.
        struct stat st {};
        if (::lstat(bytes.constData(), &st) == 0) trash.moveToTrash(*moved);
    }
    EXPECT_GT(approved, 0);
    QFile c(canary);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), "x");
    EXPECT_TRUE(QFileInfo::exists(outsideCanary));
    for (const char* kept : {"Projects/work", ".local/share", ".config", "Downloads"})
        EXPECT_TRUE(QFileInfo(home + "/" + kept).isDir()) << kept;
}

} // namespace
