/*
 * Checks the grade and the wording that cacheItemVerdict gives a path, and how abbreviatedHomePath
 * shortens one. The grading table feeds made-up paths with a size, an age and a folder flag
 * against a fixed clock, so its rows do not depend on files being there. The socket test needs
 * real files, because there the grade comes from what is on disk. Several rules can match one
 * path, so many rows exist to fix which rule wins.
 */
#include "TestEnv.h"
#include "core/CacheItemVerdict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using kestrova::core::abbreviatedHomePath;
using kestrova::core::cacheItemVerdict;
using kestrova::core::ReclaimRank;

namespace {

// A fixed time keeps the age limits exact to the second.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

struct Case {
    const char* path;
    bool folder;
    quint64 size;
    // Seconds before now. Empty means the modification time is unknown; a negative value lies in
    // the future.
    std::optional<qint64> ageSeconds;
    ReclaimRank rank;
    // Compared in full, so a change to the wording the user sees has to be made here too.
    const char* reason;
};

// Rows come in pairs around a limit. 2147483648 bytes (2 to the power 31) count as over 2 GB, one
// byte less does not. An age of 299 s means in use and 300 s does not; a date 60 s ahead counts as
// just written. In the temp folders the limit is a day: 86399 s holds state, 86400 s is an old
// temp file, and so is an item with no date.
TEST(CacheItemVerdict, GradingTable) {
    // The order of the rules shows where several match. Homebrew, at 10 GB and one second old,
    // gets the download reason, not the one for size or age. A database of 5 GB in a temp folder
    // is graded as a temp file. A cache folder below a protected place lifts the protection:
    // .config/Code is protected, .config/Code/Cache/x rebuilds. Cookies stay protected even inside
    // .cache. A name with both "webkit" and "websitedata" is reported under the second.
    const Case cases[] = {
        {"/home/u/Library/Application Support/Browser/Default/Cache", true, 0, {}, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/home/u/Library/Application Support/Foo", true, 0, {}, ReclaimRank::protected_,
         "Application Support holds your settings and saved data, not cache. Kestrova will not delete it."},
        {"/home/u/Library/Application Support", true, 0, {}, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/home/u/.config/Code", true, 0, {}, ReclaimRank::protected_,
         "This folder holds your settings and saved data, not cache. Kestrova will not delete it."},
        {"/home/u/.mozilla/firefox/x.default-release/places.sqlite", false, 0, {}, ReclaimRank::protected_,
         "Firefox and Thunderbird keep your bookmarks, history, mail and logins here. Kestrova will not delete it."},
        {"/home/u/Library/Safari/History.db", false, 0, {}, ReclaimRank::protected_,
         "Safari keeps bookmarks, history and reading list here. Kestrova will not delete it."},
        {"/home/u/.config/Code/Cache/x", false, 0, {}, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/home/u/snap/app/common/.cache/thing", true, 0, {}, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/home/u/.cache/thing/Cookies", false, 0, {}, ReclaimRank::protected_,
         "\"cookies\" is user data — bookmarks, logins or history. Reinstalling the app will not restore it."},
        {"/home/u/.cache/abcd1234.default-release", true, 0, {}, ReclaimRank::protected_,
         "This is a browser profile folder. Deleting it wipes bookmarks, saved logins and extensions."},
        {"/home/u/.cache/abcd1234.default-release", false, 0, {}, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/home/u/.cache/Profiles", true, 0, {}, ReclaimRank::protected_,
         "A profile container. Everything your browser remembers lives in here."},
        {"/home/u/.cache/cache.db", false, 0, {}, ReclaimRank::holdsState,
         "A database file. Some apps store real settings or history here, not just cache."},
        {"/home/u/.cache/com.apple.WebKit.Networking", true, 0, {}, ReclaimRank::holdsState,
         "\"webkit\" holds app state — deleting it can sign you out or force a full re-sync."},
        {"/home/u/.cache/com.apple.WebKit.WebsiteData", true, 0, {}, ReclaimRank::holdsState,
         "\"websitedata\" holds app state — deleting it can sign you out or force a full re-sync."},
        {"/home/u/.cache/Homebrew", true, 10'000'000'000ULL, 1, ReclaimRank::rebuildsSlowly,
         "Rebuilds by re-downloading. Safe to remove, but the next run will be slow."},
        {"/home/u/.cache/pipeline-output", true, 0, {}, ReclaimRank::rebuildsSlowly,
         "Rebuilds by re-downloading. Safe to remove, but the next run will be slow."},
        {"/var/cache/fontconfig", true, 0, {}, ReclaimRank::rebuildsSlowly,
         "A system-wide cache shared by all users. Apps rebuild it, but it may need admin rights."},
        {"/home/u/.cache/big", true, 2147483648ULL, {}, ReclaimRank::rebuildsSlowly,
         "Over 2 GB. It rebuilds on its own, but that takes time and bandwidth."},
        {"/home/u/.cache/almost", true, 2147483647ULL, {}, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/home/u/.cache/fresh", false, 0, 299, ReclaimRank::rebuildsSlowly,
         "Written to in the last few minutes — an app is using this right now."},
        {"/home/u/.cache/future", false, 0, -60, ReclaimRank::rebuildsSlowly,
         "Written to in the last few minutes — an app is using this right now."},
        {"/home/u/.cache/settled", false, 0, 300, ReclaimRank::rebuilds,
         "Derived data — the app rebuilds it automatically."},
        {"/private/var/folders/xy/old", false, 0, 86399, ReclaimRank::holdsState,
         "Changed within the last day. Temp files this fresh usually belong to an app that is still running."},
        {"/private/var/folders/xy/old.db", false, 5'000'000'000ULL, 86400, ReclaimRank::rebuildsSlowly,
         "An old temp file. Usually abandoned, but nothing guarantees no app still wants it."},
        {"/var/tmp/undated", false, 0, {}, ReclaimRank::rebuildsSlowly,
         "An old temp file. Usually abandoned, but nothing guarantees no app still wants it."},
    };
    for (const Case& c : cases) {
        std::optional<QDateTime> modified;
        // The sign is turned round: an age of 299 gives a time 299 s before now, an age of -60 one
        // 60 s after it.
        if (c.ageSeconds) modified = now.addSecs(-*c.ageSeconds);
        const auto v = cacheItemVerdict(QUrl::fromLocalFile(QString::fromUtf8(c.path)), c.folder, c.size, modified, now);
        EXPECT_EQ(v.rank, c.rank) << c.path;
        // The reasons contain dashes and quotes outside plain Latin letters, so both sides are
        // compared as decoded UTF-8 text.
        EXPECT_EQ(v.reason, QString::fromUtf8(c.reason)) << c.path;
    }
}

TEST(CacheItemVerdict, SocketsAndLinksInTempHoldState) {
    // The folder is made directly under /tmp because the rules tested here apply to temp folders,
    // and because the socket path must stay short.
    QTemporaryDir dir(QStringLiteral("/tmp/kestrova-grade-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // A folder that directly holds a socket (as tmux and ssh-agent keep theirs) holds state however old;
    // one whose socket lies a level deeper is only an old temp folder.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/tmux-1000"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/outer/inner"));
    const QString socketPath = dir.path() + "/tmux-1000/default";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    // A socket path has to fit sun_path, which is 108 bytes on Linux with its closing zero. The
    // structure starts zeroed and the copy stops one byte short, so the text stays terminated.
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    // Binding creates the socket file; nothing needs to listen on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Gives outer a socket link two levels down, which must not count for outer itself.
    ASSERT_TRUE(QFile::link(socketPath, dir.path() + "/outer/inner/s"));
    // The link leads out of the temp folder: the link itself is what counts, not where its target
    // lies.
    ASSERT_TRUE(QFile::link("/etc/hostname", dir.path() + "/l"));
    const QString reason = "A live socket or link in the temp folder. A running app is almost certainly using it.";
    for (const QString& path : {socketPath, dir.path() + "/l", dir.path() + "/tmux-1000"}) {
        // Thirty days is far past the one-day limit for temp files, so the grade can come only
        // from the socket or link.
        const auto v = cacheItemVerdict(QUrl::fromLocalFile(path), QFileInfo(path).isDir(), 0, now.addDays(-30), now);
        EXPECT_EQ(v.rank, ReclaimRank::holdsState) << qPrintable(path);
        EXPECT_EQ(v.reason, reason);
    }
    EXPECT_EQ(cacheItemVerdict(QUrl::fromLocalFile(dir.path() + "/outer"), true, 0, now.addDays(-30), now).rank,
              ReclaimRank::rebuildsSlowly);
    ::close(fd);
}

// The home path must end at a slash or at the end of the text, so /home/meadow is not taken for
// something inside /home/me. A trailing slash on the home path makes no difference. With "/" as
// home nothing is shortened; otherwise each absolute path would begin with a tilde.
TEST(AbbreviatedHomePath, OnlyOnAPathBoundary) {
    const QString home = "/home/me";
    EXPECT_EQ(abbreviatedHomePath(QUrl::fromLocalFile("/home/me/Downloads"), home), "~/Downloads");
    EXPECT_EQ(abbreviatedHomePath(QUrl::fromLocalFile("/home/me"), home), "~");
    EXPECT_EQ(abbreviatedHomePath(QUrl::fromLocalFile("/home/meadow/x"), home), "/home/meadow/x");
    EXPECT_EQ(abbreviatedHomePath(QUrl::fromLocalFile("/home/me/x"), "/home/me/"), "~/x");
    EXPECT_EQ(abbreviatedHomePath(QUrl::fromLocalFile("/opt/x"), home), "/opt/x");
    EXPECT_EQ(abbreviatedHomePath(QUrl::fromLocalFile("/opt/x"), "/"), "/opt/x");
}

} // namespace
