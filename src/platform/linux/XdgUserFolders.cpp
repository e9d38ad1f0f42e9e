/*
 * Gathers the user's folders and the active swap files into one set. The home folder is settled
 * first, since the base folders fall back to places below it. The configuration folder among them
 * then locates user-dirs.dirs, whose values override the default names of Desktop, Music and the
 * rest. Nothing is cached, so each call to folders() reflects the environment and files of that
 * moment.
 */
#include "platform/linux/XdgUserFolders.h"
#include "platform/RegularFile.h"
#include "platform/linux/XdgAppPaths.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace kestrova::platform {

std::shared_ptr<UserFolders> UserFolders::makeDefault() {
    return std::make_shared<linux_::XdgUserFolders>();
}

namespace linux_ {
namespace {

// The quoted values of user-dirs.dirs, by key ("XDG_MUSIC_DIR").
QHash<QString, QString> readUserDirs(const QString& file) {
    QHash<QString, QString> values;
    // The user's own file: a FIFO or a device there must neither hold the reader nor flood it.
    const RegularFileRead read = readRegularFile(file, 1 << 20);
    if (!read.ok()) return values;
    for (const QByteArray& raw : read.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        // The length test matters for a lone quote, which both starts and ends with the same
        // character.
        if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
            continue;
        value = value.mid(1, value.size() - 2);
        // A repeated key replaces the earlier value, as it would if a shell read the file.
        values.insert(line.left(eq).trimmed(), value);
    }
    return values;
}

} // namespace

XdgUserFolders::XdgUserFolders(Environment environment, QString root)
    : environment_(environment ? std::move(environment)
                               : Environment([](const char* name) { return qgetenv(name); })),
      root_(std::move(root)) {}

std::optional<QString> XdgUserFolders::userDirValue(const QString& value, const QString& home) {
    static const QString homeVar = QStringLiteral("$HOME");
    if (value == homeVar) return QDir::cleanPath(home);
    // The slash is required so that "$HOMEDIR/x" isn't taken for the home folder. With home
    // /home/ann, "$HOME/Music" keeps its "/Music" and gives /home/ann/Music.
    if (value.startsWith(homeVar + QLatin1Char('/')))
        return QDir::cleanPath(home + value.mid(homeVar.size()));
    if (value.startsWith(QLatin1Char('/'))) return QDir::cleanPath(value);
    return std::nullopt;
}

QStringList XdgUserFolders::swapFilesIn(const QByteArray& swaps) {
    QStringList files;
    const QList<QByteArray> lines = swaps.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the header
        // The columns are padded with tabs and spaces; simplified() reduces each run to one space
        // so that split() yields no empty fields. Spaces inside a name are still escaped here, so
        // decoding has to wait until after the split.
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 2 || fields[1] != "file") continue;
        // The kernel writes a space, tab, newline or backslash of the name as \ooo.
        QByteArray name;
        const QByteArray& escaped = fields[0];
        for (qsizetype j = 0; j < escaped.size(); ++j) {
            // Three more characters must follow the backslash: in "/my\040swap", 040 is octal for
            // 32, a space, giving "/my swap".
            if (escaped[j] == '\\' && j + 3 < escaped.size()) {
                bool ok = false;
                const int code = escaped.mid(j + 1, 3).toInt(&ok, 8);
                // Three octal digits can reach 511, more than a byte holds; such a sequence, or
                // one that isn't octal, is copied as it stands.
                if (ok && code < 256) {
                    name.append(static_cast<char>(code));
                    j += 3;
                    continue;
                }
            }
            name.append(escaped[j]);
        }
        // Decoded only once the name is complete, because a character of several bytes may be
        // spread over several escapes.
        files << QFile::decodeName(name);
    }
    return files;
}

UserFolderSet XdgUserFolders::folders() const {
    UserFolderSet set;
    const QString envHome = QFile::decodeName(environment_("HOME"));
    // Cleaned so that the comparison with the home folder in `userDir` works on equal forms.
    set.home = QDir::cleanPath(!envHome.isEmpty() && QDir::isAbsolutePath(envHome) ? envHome : passwdHome());
    auto base = [&](const char* variable, const char* belowHome) {
        // Relative values are invalid by the base-directory rules and are ignored.
        const QString value = QFile::decodeName(environment_(variable));
        if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
        return QDir::cleanPath(set.home + QLatin1Char('/') + QLatin1String(belowHome));
    };
    set.dataHome = base("XDG_DATA_HOME", ".local/share");
    set.configHome = base("XDG_CONFIG_HOME", ".config");
    set.cacheHome = base("XDG_CACHE_HOME", ".cache");
    set.stateHome = base("XDG_STATE_HOME", ".local/state");

    // Needs `configHome` from above, so a changed XDG_CONFIG_HOME also moves the file that is
    // read.
    const QHash<QString, QString> dirs = readUserDirs(set.configHome + QStringLiteral("/user-dirs.dirs"));
    auto userDir = [&](const char* key, const char* fallback) -> std::optional<QString> {
        const auto it = dirs.constFind(QLatin1String(key));
        // Without an entry the folder has its English name, as the desktop's own lookup gives it.
        const auto path =
            it == dirs.cend()
                ? std::optional(QDir::cleanPath(set.home + QLatin1Char('/') + QLatin1String(fallback)))
                : userDirValue(*it, set.home);
        // A folder turned off points at the home folder; measuring it would measure the whole home.
        if (!path || *path == set.home || path->isEmpty()) return std::nullopt;
        return path;
    };
    set.desktop = userDir("XDG_DESKTOP_DIR", "Desktop");
    set.documents = userDir("XDG_DOCUMENTS_DIR", "Documents");
    set.downloads = userDir("XDG_DOWNLOAD_DIR", "Downloads");
    set.music = userDir("XDG_MUSIC_DIR", "Music");
    set.pictures = userDir("XDG_PICTURES_DIR", "Pictures");
    set.videos = userDir("XDG_VIDEOS_DIR", "Videos");
    set.templates = userDir("XDG_TEMPLATES_DIR", "Templates");
    set.publicShare = userDir("XDG_PUBLICSHARE_DIR", "Public");

    QFile swaps(QDir(root_).filePath(QStringLiteral("proc/swaps")));
    // An unreadable list leaves `swapFiles` empty, the same as having no swap files.
    if (swaps.open(QIODevice::ReadOnly)) set.swapFiles = swapFilesIn(swaps.readAll());
    return set;
}

} // namespace linux_
} // namespace kestrova::platform
