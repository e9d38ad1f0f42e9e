/*
 * Checks the tables of storage locations and the rule that tells top-level rows from nested ones.
 * A table is built from a home path or a set of user folders, and topLevelPaths() then returns the
 * paths that lie inside no other row. The tests pin row counts and positions, so adding, removing
 * or moving a row in a table means updating the figures here.
 */
#include "MacStorageCatalogue.h"

#include "platform/linux/XdgUserFolders.h"
#include "storage/StorageCatalogue.h"

#include <gtest/gtest.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;
using kestrova::platform::UserFolderSet;

namespace {

// The 1-based rows of a table whose method is `kind`.
QList<int> rowsWith(const QList<StorageLocation>& table, ReclaimMethod::Kind kind) {
    QList<int> rows;
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table[i].method.kind == kind) rows << int(i + 1);
    return rows;
}

// The baseline set: every folder has its own path and only the swap file lies outside the home.
// Tests change a copy of it, so a difference in the resulting table comes from that change.
UserFolderSet linuxFolders() {
    UserFolderSet f;
    f.home = "/home/a";
    f.dataHome = "/home/a/.local/share";
    f.configHome = "/home/a/.config";
    f.cacheHome = "/home/a/.cache";
    f.stateHome = "/home/a/.local/state";
    f.desktop = "/home/a/Desktop";
    f.documents = "/home/a/Documents";
    f.downloads = "/home/a/Downloads";
    f.music = "/home/a/Music";
    f.pictures = "/home/a/Pictures";
    f.videos = "/home/a/Videos";
    f.swapFiles = {"/swapfile"};
    return f;
}

} // namespace

TEST(StorageCatalogue, MacTableNestsExactlyTheThreeRowsThePrefixRuleFinds) {
    const auto mac = test::macStorageCatalogue("/Users/a");
    ASSERT_EQ(mac.size(), 38);
    EXPECT_EQ(mac[2].path, "/Users/a/Library/Developer/Xcode/DerivedData");
    EXPECT_EQ(mac[37].path, "/Users/a/.Trash");
    const QSet<QString> top = topLevelPaths(mac);
    EXPECT_EQ(top.size(), 35);
    // Rows are numbered from 1 as in rowsWith(), hence the row - 1. These three account for the
    // difference between 38 rows and 35 top-level paths.
    for (int row : {10, 20, 33})
        EXPECT_FALSE(top.contains(mac[row - 1].path)) << row;
    EXPECT_EQ(rowsWith(mac, ReclaimMethod::Kind::trashContents),
              (QList<int>{3, 4, 5, 9, 10, 11, 15, 16, 23}));
    EXPECT_EQ(rowsWith(mac, ReclaimMethod::Kind::cacheCleaner), QList<int>{32});
    EXPECT_EQ(rowsWith(mac, ReclaimMethod::Kind::command), (QList<int>{7, 13, 18, 19}));
}

TEST(StorageCatalogue, PrefixRuleStopsAtSeparatorsAndKeepsEqualPaths) {
    auto loc = [](QString p) {
        return StorageLocation{p, p, StorageCategory::media, ReclaimRank::rebuilds, {}, {}};
    };
    // Seven inputs leave five paths. /Library/AudioX stays because the character after the shared
    // prefix is X, not a separator. /a/b drops out under /a/, whose own trailing slash serves as
    // the separator. The two equal paths do not nest in each other and merge in the set, and
    // /Same/x stays because case counts.
    const QSet<QString> top = topLevelPaths({loc("/Library/Audio"), loc("/Library/AudioX"), loc("/a/"),
                                             loc("/a/b"), loc("/same"), loc("/same"), loc("/Same/x")});
    EXPECT_EQ(top, (QSet<QString>{"/Library/Audio", "/Library/AudioX", "/a/", "/same", "/Same/x"}));
}

TEST(StorageCatalogue, JoinsWithExactlyOneSeparator) {
    EXPECT_EQ(joinPathComponent("/home/a", "x"), "/home/a/x");
    // A slash on both sides collapses into one, and the root in the next check gains no second
    // slash.
    EXPECT_EQ(joinPathComponent("/home/a/", "/x"), "/home/a/x");
    EXPECT_EQ(joinPathComponent("/", "x"), "/x");
}

TEST(StorageCatalogue, LinuxTableHasTheCacheOnceAndNestsByThePrefixRule) {
    const auto table = storageCatalogue(linuxFolders());
    QSet<QString> paths;
    for (const auto& l : table) {
        EXPECT_TRUE(l.path.startsWith('/')) << l.path.toStdString();
        EXPECT_FALSE(l.label.isEmpty());
        EXPECT_FALSE(l.reason.isEmpty()) << l.label.toStdString();
        // Must run before the insert below, or every path would count as its own duplicate.
        EXPECT_FALSE(paths.contains(l.path)) << l.path.toStdString();
        paths.insert(l.path);
    }
    EXPECT_EQ(table.size(), 38);
    EXPECT_FALSE(paths.contains("/home/a")); // the home folder is never a row
    int caches = 0;
    for (const auto& l : table)
        caches += l.path == "/home/a/.cache";
    EXPECT_EQ(caches, 1);

    QStringList nested;
    const QSet<QString> top = topLevelPaths(table);
    for (const auto& l : table)
        if (!top.contains(l.path)) nested << l.path;
    // Compared as a list, so the nested rows must also appear in this order in the table.
    EXPECT_EQ(nested, (QStringList{"/home/a/.local/share/flatpak", "/home/a/.cache/Homebrew",
                                   "/home/a/.cache/pip", "/home/a/.docker/desktop",
                                   "/home/a/.local/share/containers", "/home/a/.local/share/Trash"}));
    // Only home folders can be emptied through the review sheet.
    for (const auto& l : table) {
        if (l.method.kind == ReclaimMethod::Kind::trashContents) {
            EXPECT_TRUE(l.path.startsWith("/home/a/"));
        }
    }
}

TEST(StorageCatalogue, LinuxTableDropsTurnedOffAndRepeatedUserFolders) {
    UserFolderSet f = linuxFolders();
    f.downloads.reset();           // turned off: pointed at the home folder
    f.music = "/home/a/Documents"; // two user folders at one place
    f.swapFiles.clear();
    const auto table = storageCatalogue(f);
    QStringList labels;
    for (const auto& l : table)
        labels << l.label;
    EXPECT_FALSE(labels.contains("Downloads"));
    EXPECT_FALSE(labels.contains("Music"));
    EXPECT_FALSE(labels.contains("Swap file"));
    // Three rows fewer than the full 38: Downloads, Music and the swap file. Documents keeps the
    // path it shares with Music.
    EXPECT_EQ(table.size(), 35);

    // Downloads and Pictures at one place: it keeps the protective row, in the first row's position,
    // so photos are never offered as downloads to empty.
    UserFolderSet same = linuxFolders();
    same.pictures = same.downloads;
    const auto shared = storageCatalogue(same);
    qsizetype at = -1, rows = 0;
    for (qsizetype i = 0; i < shared.size(); ++i)
        if (shared[i].path == *same.downloads) {
            at = i;
            ++rows;
        }
    // Ends the test unless there is exactly one match, because at stays -1 without one and is used
    // as an index below.
    ASSERT_EQ(rows, 1);
    EXPECT_EQ(shared[at].label, "Pictures");
    EXPECT_EQ(shared[at].rank, ReclaimRank::protected_);
    // Desktop directly before it shows that the merged row took the place of Downloads, although
    // its label and rank come from Pictures.
    EXPECT_EQ(shared[at - 1].label, "Desktop");
}
