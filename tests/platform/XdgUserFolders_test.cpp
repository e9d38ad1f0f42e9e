/*
 * Reads XDG user folders, swap files and Snapper snapshots from a made-up file tree, so the
 * settings of the machine running the tests play no part. The folder reader gets a lambda that
 * answers environment lookups and a temporary root that holds proc/swaps, and its result is
 * compared field by field. The snapshot counter gets a root of its own and only its count is
 * checked.
 */
#include "platform/linux/XdgUserFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrova::platform::linux_::XdgUserFolders;

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test still goes
// on, without the file.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(XdgUserFolders, ReadsUserDirsAndDropsFoldersTurnedOff) {
    QTemporaryDir root;
    const QString home = root.filePath("home/a");
    // An entry that names the home folder itself, with or without the trailing slash, means that
    // folder is turned off, and a relative path gives no folder either.
    write(root.filePath("config/user-dirs.dirs"), "# written by xdg-user-dirs-update\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                  "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
                                                  "XDG_MUSIC_DIR=\"$HOME\"\n"
                                                  "XDG_PICTURES_DIR=\"/srv/photos\"\n"
                                                  "XDG_VIDEOS_DIR=\"relative/ignored\"\n");
    // Only the row of type file may be listed. In the table a space is written as the octal escape
    // \040, which has to be decoded to give "/swap file".
    write(root.filePath("proc/swaps"),
          "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
          "/dev/zram0                              partition\t8388604\t\t0\t\t100\n"
          "/swap\\040file                           file\t\t1048572\t\t0\t\t-2\n");
    const QString config = root.filePath("config");
    XdgUserFolders folders(
        [&](const char* name) -> QByteArray {
            if (qstrcmp(name, "HOME") == 0) return QFile::encodeName(home);
            if (qstrcmp(name, "XDG_CONFIG_HOME") == 0) return QFile::encodeName(config);
            if (qstrcmp(name, "XDG_CACHE_HOME") == 0) return "relative/cache"; // invalid: ignored
            return {};
        },
        root.path());
    const auto set = folders.folders();
    EXPECT_EQ(set.home, home);
    EXPECT_EQ(set.configHome, config);
    EXPECT_EQ(set.cacheHome, home + "/.cache");
    EXPECT_EQ(set.dataHome, home + "/.local/share");
    EXPECT_EQ(set.stateHome, home + "/.local/state");
    EXPECT_EQ(set.desktop, home + "/Schreibtisch");
    EXPECT_EQ(set.documents, home + "/Documents"); // no entry: the English name
    EXPECT_FALSE(set.downloads.has_value());
    EXPECT_FALSE(set.music.has_value());
    EXPECT_EQ(set.pictures, QString("/srv/photos"));
    EXPECT_FALSE(set.videos.has_value());
    EXPECT_EQ(set.swapFiles, QStringList{"/swap file"});
}

#include "platform/linux/StatvfsVolumeCapacity.h"

TEST(SnapperLocalSnapshots, CountsNumberedSnapshotFoldersAndNothingElse) {
    QTemporaryDir root;
    // Two of the four count: 3 has no snapshot folder inside, and x is not a number.
    for (const char* p :
         {".snapshots/1/snapshot", ".snapshots/2/snapshot", ".snapshots/3", ".snapshots/x/snapshot"})
        QDir().mkpath(root.filePath(p));
    EXPECT_EQ(kestrova::platform::linux_::SnapperLocalSnapshots(root.path()).count(), 2);
    EXPECT_EQ(kestrova::platform::linux_::SnapperLocalSnapshots(root.filePath("none")).count(), 0);
}
