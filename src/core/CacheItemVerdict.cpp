/*
 * Grades a cache item by what deleting it would cost, and gives the reason in words.
 * cacheItemVerdict() lower-cases the path, then runs tests in a fixed order where the first match
 * returns: user data, temporary roots, database names, app state, re-downloads, system caches,
 * size and recent change, with plain rebuildable data as the last resort. The name and path tables
 * are therefore kept in lower case. Only the temporary-root step reads the disk; the other tests
 * work on the arguments. abbreviatedHomePath() stands apart and shortens paths under the home
 * folder.
 */
#include "core/CacheItemVerdict.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>
#include <array>
#include <dirent.h>
#include <sys/stat.h>

namespace kestrova::core {

namespace {

// Compared with the whole name, inside cache folders too, so a file called Cookies is protected
// wherever it lies.
const QSet<QString>& browserProfileFiles() {
    static const QSet<QString> names{
        "places.sqlite", "favicons.sqlite", "cookies.sqlite", "formhistory.sqlite", "permissions.sqlite",
        "logins.json", "key3.db", "key4.db", "cert9.db", "prefs.js", "user.js", "sessionstore.jsonlz4",
        "search.json.mozlz4", "addons.json", "extensions.json", "containers.json", "handlers.json",
        "bookmarkbackups", "extensions", "storage", "sessionstore-backups", "saved-telemetry-pings",
        "profiles.ini", "installs.ini", "times.json", "bookmarks", "history", "login data", "web data",
        "cookies", "preferences", "secure preferences", "local state", "local storage", "session storage",
        "indexeddb", "databases", "sync data", "local extension settings", "extension state",
        "extension rules", "affiliation database", "network action predictor", "shortcuts", "bookmarks.plist",
        "history.db", "topsites.plist", "lastsession.plist", "readinglistarchives", "cloudtabs.db",
        "browserstate.db", "keychain", "keychain-db", "credentials", "cookies.binarycookies"};
    return names;
}

const QSet<QString>& databaseExtensions() {
    static const QSet<QString> extensions{"sqlite", "sqlite3", "db", "realm", "leveldb", "keychain"};
    return extensions;
}

// Endings of folder names. ".default" does not cover "abc.default-release", so each variant needs
// its own entry.
constexpr std::array<const char*, 4> profileFolderSuffixes{".default", ".dev-edition-default", ".default-release",
                                                           ".default-esr"};
// Matched anywhere in the name. The first hit is quoted in the reason, so for "webkit.databases"
// the order makes it "webkit".
constexpr std::array<const char*, 14> appStateMarkers{
    "cloudkit", "websitedata", "webkit",  "indexeddb", "local storage", "databases", "com.apple.containermanagerd",
    "sentrycrash", "crashes", "pending", "outbox", "queue", "drafts", "unsent"};
// Matched anywhere in the name. Order does not matter here, as each hit gives the same verdict.
constexpr std::array<const char*, 34> redownloadMarkers{
    "homebrew", "pip", "npm", "yarn", "pnpm", "bun", "go-build", "gradle", "maven", "cargo", "cocoapods",
    "carthage", "docker", "colima", "ms-playwright", "cypress", "puppeteer", "electron", "jetbrains",
    "com.apple.dt.xcode", "devicesupport", "unity", "steam", "epic", "com.spotify.client", "spotify", "adobe",
    "creative cloud", "com.apple.amplibraryagent", "trickplay", "ollama", "huggingface", "lm-studio",
    "com.docker.docker"};

// Cache folder names whose contents are never user data; ".cache" is the Linux one.
constexpr std::array<const char*, 4> cacheComponents{"caches", "cache", "cache2", ".cache"};
// Folders that hold settings and saved data, with the Linux XDG and sandbox folders beside the macOS ones.
// Each with the reason it gives: the Linux folders name what they are on Linux.
struct Fragment {
    const char* text;
    const char* reason;
};
constexpr const char* applicationSupportReason =
    "Application Support holds your settings and saved data, not cache. Kestrova will not delete it.";
constexpr const char* settingsFolderReason =
    "This folder holds your settings and saved data, not cache. Kestrova will not delete it.";
// Searched for in the lower-cased path; the slashes on both sides keep "/my.config/" from matching
// "/.config/".
constexpr std::array<Fragment, 7> userDataFragments{{{"/application support/", applicationSupportReason},
                                                     {"/containers/", applicationSupportReason},
                                                     {"/.config/", settingsFolderReason},
                                                     {"/.local/share/", settingsFolderReason},
                                                     {"/.local/state/", settingsFolderReason},
                                                     {"/.var/app/", settingsFolderReason},
                                                     {"/snap/", settingsFolderReason}}};
constexpr const char* mozillaReason =
    "Firefox and Thunderbird keep your bookmarks, history, mail and logins here. Kestrova will not delete it.";
// The Safari entry has no closing slash, so it matches the folder's own path as well as what lies
// below.
constexpr std::array<Fragment, 3> browserDataFragments{
    {{"/library/safari", "Safari keeps bookmarks, history and reading list here. Kestrova will not delete it."},
     {"/.mozilla/", mozillaReason},
     {"/.thunderbird/", mozillaReason}}};
// Tested at the start of the path, so /Users/x/Library/Caches does not count as system-wide.
constexpr std::array<const char*, 2> systemCachePrefixes{"/library/caches", "/var/cache"};

constexpr qint64 day = 86400;
constexpr qint64 fewMinutes = 300;
// 2 × 1024³ bytes; an item of exactly this size already counts.
constexpr quint64 overTwoGigabytes = 2147483648ULL;

QStringList sessionTemporaryRoots() {
    QStringList roots{"/tmp/", "/private/tmp/", "/var/folders/", "/private/var/folders/", "/var/tmp/", "/dev/shm/"};
    const QString runtime = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR"));
    // The canonical form is added because the temp folder may be reached through a symbolic link,
    // and an item's path can use either spelling.
    for (QString extra : {runtime, QDir::tempPath(), QFileInfo(QDir::tempPath()).canonicalFilePath()}) {
        // "/" is skipped because it would make every absolute path temporary.
        if (extra.isEmpty() || !extra.startsWith(QLatin1Char('/')) || extra == QLatin1String("/")) continue;
        // Kept in lower case with a closing slash to suit the prefix test: "/tmp/" does not match
        // "/tmpfiles/a".
        extra = extra.toLower();
        if (!extra.endsWith(QLatin1Char('/'))) extra += QLatin1Char('/');
        if (!roots.contains(extra)) roots << extra;
    }
    return roots;
}

// Whether a folder directly holds a socket: tmux, ssh-agent and the like keep theirs in a folder of
// their own under /tmp, and moving the folder breaks the running session.
bool holdsSocket(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    // A folder that cannot be opened counts as holding no socket, and the age test then decides.
    if (!dir) return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        unsigned char type = e->d_type;
        // Some file systems leave the type unknown; lstat then finds it without following links.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat((folder + '/' + e->d_name).constData(), &st) == 0 && S_ISSOCK(st.st_mode)) type = DT_SOCK;
        }
        if (type == DT_SOCK) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool ageBelow(const std::optional<QDateTime>& modified, const QDateTime& now, qint64 seconds) {
    // Without a date the item counts as not fresh. For a limit of 300, a change 299 seconds ago is
    // fresh and one 300 seconds ago is not.
    if (!modified) return false;
    // A date in the future counts as fresh.
    return modified->secsTo(now) < seconds;
}

ReclaimVerdict verdict(ReclaimRank rank, QString reason) {
    return ReclaimVerdict{rank, std::move(reason)};
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

namespace {
// Absent means the session's own roots apply; a present but empty list means no path is temporary.
// No lock guards it, so it must not be replaced while another thread grades.
std::optional<QStringList>& replacedRoots() {
    static std::optional<QStringList> roots;
    return roots;
}
} // namespace

QStringList temporaryRoots() {
    // Worked out once, so a later change of the environment is not seen.
    static const QStringList session = sessionTemporaryRoots();
    return replacedRoots() ? *replacedRoots() : session;
}

// The roots must be lower case and end in a slash, as they are compared as plain prefixes of
// lower-cased paths. std::nullopt brings the session's roots back.
void setTemporaryRoots(std::optional<QStringList> roots) { replacedRoots() = std::move(roots); }

// Expects path and name already in lower case. Location is tested first, then the name, then the
// folder-only rules; std::nullopt means that no rule matched, not that the item may go.
std::optional<ReclaimVerdict> userDataVerdict(const QString& path, const QString& name, bool isDirectory) {
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole components are compared, the item's own name included:
    // "/home/u/.config/app/cache/blob" is in a cache and skips the location tests, while
    // "/home/u/.config/app/mycache" is not and is protected.
    bool inCache = false;
    for (const char* c : cacheComponents) inCache = inCache || components.contains(QLatin1String(c));
    if (!inCache) {
        for (const Fragment& fragment : userDataFragments) {
            if (path.contains(QLatin1String(fragment.text)))
                return verdict(ReclaimRank::protected_, QString::fromUtf8(fragment.reason));
        }
        for (const Fragment& fragment : browserDataFragments) {
            if (path.contains(QLatin1String(fragment.text)))
                return verdict(ReclaimRank::protected_, QString::fromUtf8(fragment.reason));
        }
    }
    if (browserProfileFiles().contains(name))
        return verdict(ReclaimRank::protected_,
                       quoted(name) + QStringLiteral(" is user data — bookmarks, logins or history. Reinstalling "
                                                     "the app will not restore it."));
    if (isDirectory) {
        for (const char* suffix : profileFolderSuffixes) {
            if (name.endsWith(QLatin1String(suffix)))
                return verdict(ReclaimRank::protected_,
                               QStringLiteral("This is a browser profile folder. Deleting it wipes bookmarks, saved "
                                              "logins and extensions."));
        }
        if (name == QLatin1String("profiles") || name == QLatin1String("profile"))
            return verdict(ReclaimRank::protected_,
                           QStringLiteral("A profile container. Everything your browser remembers lives in here."));
    }
    return std::nullopt;
}

ReclaimVerdict cacheItemVerdict(const QUrl& url, bool isDirectory, quint64 sizeBytes,
                                const std::optional<QDateTime>& modificationDate, const QDateTime& now) {
    const QString original = url.path();
    const QString path = original.toLower();
    // Closing slashes are removed so that the name is not empty: "/Library/Caches/Foo/" gives
    // "foo". path keeps its slash, so a folder URL ending in one can match a fragment such as
    // "/.config/".
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    const QString name = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);

    // Runs before everything else, so that a places.sqlite in a temporary folder is still
    // protected.
    if (auto user = userDataVerdict(path, name, isDirectory)) return *user;

    for (const QString& root : temporaryRoots()) {
        if (!path.startsWith(root)) continue;
        struct stat st {};
        // Uses the URL's original spelling, since the lower-cased path may name nothing on a
        // case-sensitive file system.
        const QByteArray local = platform::nativePath(url.toLocalFile());
        if (::lstat(local.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode) || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) ||
                (S_ISDIR(st.st_mode) && holdsSocket(local)))
                return verdict(ReclaimRank::holdsState,
                               QStringLiteral("A live socket or link in the temp folder. A running app is almost "
                                              "certainly using it."));
        }
        // A change 2 hours ago is 7200 seconds, below 86400, so the item holds state. Fresh or
        // old, a temporary item never reaches the later tests.
        if (ageBelow(modificationDate, now, day))
            return verdict(ReclaimRank::holdsState,
                           QStringLiteral("Changed within the last day. Temp files this fresh usually belong to an "
                                          "app that is still running."));
        return verdict(ReclaimRank::rebuildsSlowly,
                       QStringLiteral("An old temp file. Usually abandoned, but nothing guarantees no app still "
                                      "wants it."));
    }

    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 marks a hidden name, not an extension, so ".db" is passed over.
    if (dot > 0 && databaseExtensions().contains(name.mid(dot + 1)))
        return verdict(ReclaimRank::holdsState,
                       QStringLiteral("A database file. Some apps store real settings or history here, not just "
                                      "cache."));
    // Comes before the re-download list, so "docker-queue" is graded holdsState by "queue", not
    // rebuildsSlowly by "docker".
    for (const char* marker : appStateMarkers) {
        if (name.contains(QLatin1String(marker)))
            return verdict(ReclaimRank::holdsState,
                           quoted(QLatin1String(marker)) +
                               QStringLiteral(" holds app state — deleting it can sign you out or force a full "
                                              "re-sync."));
    }
    for (const char* marker : redownloadMarkers) {
        if (name.contains(QLatin1String(marker)))
            return verdict(ReclaimRank::rebuildsSlowly,
                           QStringLiteral("Rebuilds by re-downloading. Safe to remove, but the next run will be "
                                          "slow."));
    }
    for (const char* prefix : systemCachePrefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return verdict(ReclaimRank::rebuildsSlowly,
                           QStringLiteral("A system-wide cache shared by all users. Apps rebuild it, but it may need "
                                          "admin rights."));
    }
    if (sizeBytes >= overTwoGigabytes)
        return verdict(ReclaimRank::rebuildsSlowly,
                       QStringLiteral("Over 2 GB. It rebuilds on its own, but that takes time and bandwidth."));
    if (ageBelow(modificationDate, now, fewMinutes))
        return verdict(ReclaimRank::rebuildsSlowly,
                       QStringLiteral("Written to in the last few minutes — an app is using this right now."));
    return verdict(ReclaimRank::rebuilds, QStringLiteral("Derived data — the app rebuilds it automatically."));
}

QString abbreviatedHomePath(const QUrl& url, const QString& homePath) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    QString home = homePath;
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
    // With "/" as home each absolute path would be shortened, so the path is returned as it is.
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    // The added slash stops a home of "/home/u" from claiming "/home/u2/x"; "/home/u/.cache/x"
    // becomes "~/.cache/x".
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString abbreviatedHomePath(const QUrl& url) {
    return abbreviatedHomePath(url, QDir::homePath());
}

} // namespace kestrova::core
