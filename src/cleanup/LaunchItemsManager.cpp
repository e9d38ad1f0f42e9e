/*
 * Lists desktop autostart entries and systemd units, and switches the user's own ones on or off. A
 * refresh runs systemctl and the launch registry's scan on the work pool and merges them into one
 * sorted list, which the finished handler stores and announces by signals. A switch takes one of
 * two paths: a .desktop file gets its Hidden key rewritten, a unit goes through systemctl --user.
 * Either path then refreshes, so the list shows what is really there. Refreshes never overlap; a
 * request made during one is remembered and run afterwards. A failed unit switch is kept apart
 * from the error text, because the refresh after it would otherwise clear it.
 */
#include "cleanup/LaunchItemsManager.h"

#include "core/LifecycleLog.h"
#include "core/ShellError.h"
#include "core/WorkPool.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::cleanup {
using core::lifecycle;
using core::LaunchItem;
using core::LaunchItemOrigin;
using platform::LaunchRegistry;

const QString LaunchItemsManager::refusalText =
    QStringLiteral("Only items in your own autostart and user-service folders can be changed from here.");

QString rawValue(LaunchItemScope s) { return s == LaunchItemScope::all ? QStringLiteral("all") : QStringLiteral("yours"); }
// Anything other than the exact text "all" falls back to yours, so an unknown or empty stored
// value gives the narrower list.
LaunchItemScope launchItemScopeFromRaw(const QString& raw) {
    return raw == QLatin1String("all") ? LaunchItemScope::all : LaunchItemScope::yours;
}

namespace {

// A startup entry is a few lines; a larger file is no entry of ours to rewrite.
constexpr qint64 maxEntryBytes = 1 << 20;

// Rethrows the stored exception to recover its type. ShellError is tried first so that its own
// description is used, and the last branch gives a fixed sentence for a type that carries no text.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const core::ShellError& e) {
        return e.description().trimmed();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The operation could not be completed.");
    }
}

// What the worker hands back. When error is set the items are not used and the list from the
// previous refresh stays.
struct RefreshResult {
    QList<LaunchItem> items;
    std::optional<QString> error;
};

} // namespace

LaunchItemsManager::LaunchItemsManager(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "LaunchItemsManager constructed";
}

LaunchItemsManager::~LaunchItemsManager() = default;

// Maps unit name to file state from the first two columns: "foo.service enabled enabled" gives
// foo.service → enabled. Lines with fewer than two fields, or whose first field has no dot, are
// skipped as not naming a unit. A name listed twice keeps its last state.
QHash<QString, QString> LaunchItemsManager::parseUnitFiles(const QString& text) {
    QHash<QString, QString> out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList f = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 2 || !f[0].contains(QLatin1Char('.'))) continue;
        out.insert(f[0], f[1]);
    }
    return out;
}

// Collects the units whose third column says they are up or coming up: "foo.service loaded active
// running Foo" adds foo.service, while an inactive or failed unit is left out. The unit name must
// be the first field, which is why the caller passes --plain: it omits the bullet that systemctl
// may print before a name.
QSet<QString> LaunchItemsManager::parseActiveUnits(const QString& text) {
    QSet<QString> out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // UNIT LOAD ACTIVE SUB DESCRIPTION…
        const QStringList f = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 3) continue;
        if (f[2] == QLatin1String("active") || f[2] == QLatin1String("activating") ||
            f[2] == QLatin1String("reloading"))
            out.insert(f[0]);
    }
    return out;
}

// Turns registry entries into items, taking the on/off state from the entry itself for autostart
// files and from systemctl's answers for units. The result keeps the order of the entries; sorting
// is a separate step.
QList<LaunchItem> LaunchItemsManager::buildItems(const std::vector<LaunchRegistry::Entry>& entries,
                                                 const UnitStatus& system, const UnitStatus& user) {
    static const QSet<QString> loadedStates{QStringLiteral("enabled"), QStringLiteral("enabled-runtime"),
                                            QStringLiteral("linked"), QStringLiteral("linked-runtime")};
    QList<LaunchItem> out;
    out.reserve(static_cast<qsizetype>(entries.size()));
    for (const LaunchRegistry::Entry& e : entries) {
        LaunchItem item;
        item.id = e.path;
        item.label = e.name;
        item.program = e.program;
        item.kind = e.folderKind;
        item.source = QUrl::fromLocalFile(e.path);
        switch (e.owner) {
        case LaunchRegistry::Owner::user: item.origin = LaunchItemOrigin::user; break;
        case LaunchRegistry::Owner::installed: item.origin = LaunchItemOrigin::installed; break;
        case LaunchRegistry::Owner::system: item.origin = LaunchItemOrigin::system; break;
        }
        if (e.format == LaunchRegistry::Format::autostart) {
            item.isLoaded = e.autostartActive;
        } else {
            const UnitStatus& s = e.folderKind == QLatin1String("System Daemon") ? system : user;
            // Either sign is enough: a unit whose file is disabled but which is running counts as
            // loaded, and so does an enabled one that is stopped. A unit missing from the table
            // yields an empty state, which is not among the loaded ones, so only its activity
            // decides.
            item.isLoaded = loadedStates.contains(s.fileStates.value(e.name)) || s.active.contains(e.name);
        }
        out.push_back(std::move(item));
    }
    return out;
}

// Groups by the order of the origin enum, then by label without regard to case. Entries equal in
// both keep the order they came in, so rows do not swap places for no reason.
void LaunchItemsManager::sortItems(QList<LaunchItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const LaunchItem& a, const LaunchItem& b) {
        if (a.origin != b.origin) return a.origin < b.origin;
        return QString::compare(a.label, b.label, Qt::CaseInsensitive) < 0;
    });
}

void LaunchItemsManager::refresh() {
    // Any number of requests during a running refresh collapse into a single further one, started
    // by finishRefresh.
    if (isLoading_) {
        refreshPending_ = true;
        return;
    }
    isLoading_ = true;
    emit isLoadingChanged();
    // The running number lets the finished handler tell whether this refresh began before or after
    // a failed switch.
    const quint64 started = ++refreshesStarted_;

    std::shared_ptr<LaunchRegistry> registry = platform::portShared<LaunchRegistry>();
    core::Shell* shell = &shell_;
    auto* watcher = new QFutureWatcher<RefreshResult>(this);
    // Connected before setFuture, so that a worker finishing at once cannot be missed. The handler
    // runs on this object's thread, the only place where the list, the counts and the error
    // change.
    connect(watcher, &QFutureWatcher<RefreshResult>::finished, this, [this, watcher, started] {
        watcher->deleteLater();
        const RefreshResult r = watcher->result();
        if (r.error) {
            setError(*r.error);
        } else {
            items_ = r.items;
            counts_.clear();
            for (const LaunchItem& item : items_) ++counts_[item.origin];
            emit itemsChanged();
            emit countsChanged();
            if (!switchFailure_) {
                setError({});
            } else {
                // Example: a switch fails while refresh 5 runs, so failureBeforeRefresh_ is 5.
                // Refresh 5 shows the failure but keeps it, since 5 > 5 is false; the queued
                // refresh 6 shows it again and drops it. The refresh after that clears the text.
                setError(*switchFailure_);
                // Only a refresh begun after the failure shows its outcome; an earlier one keeps it pending.
                if (started > failureBeforeRefresh_) switchFailure_.reset();
            }
        }
        finishRefresh();
    });
    // The worker captures the registry and the shell rather than this, and returns its findings by
    // value, so it never touches the list while the interface reads it.
    watcher->setFuture(QtConcurrent::run(core::workPool(), [registry, shell]() -> RefreshResult {
        RefreshResult r;
        const QString systemctl = registry->systemctl();
        if (systemctl.isEmpty()) {
            r.error = core::ShellError::notExecutable(QStringLiteral("systemctl")).description();
            return r;
        }
        const QStringList plain{QStringLiteral("--no-legend"), QStringLiteral("--no-pager")};
        UnitStatus system, user;
        try {
            // The system scope answers from the unit files even where no manager runs.
            system.fileStates = parseUnitFiles(
                shell->runBlocking(systemctl, QStringList{QStringLiteral("list-unit-files")} + plain, false, commandTimeout));
        } catch (...) {
            // Failure of this first query ends the refresh with an error, since without the
            // system's file states the list would show units as off that are on.
            r.error = errorText(std::current_exception());
            return r;
        }
        // The rest needs running managers: best effort, a missing user manager leaves these empty.
        const auto quietly = [&](const QStringList& args) -> QString {
            try {
                return shell->runBlocking(systemctl, args + plain, false, commandTimeout);
            } catch (...) {
                return {};
            }
        };
        user.fileStates = parseUnitFiles(quietly({QStringLiteral("--user"), QStringLiteral("list-unit-files")}));
        // With --all the output also holds inactive units; parseActiveUnits filters them out by
        // their state column.
        const QStringList listUnits{QStringLiteral("list-units"), QStringLiteral("--all"), QStringLiteral("--plain")};
        system.active = parseActiveUnits(quietly(listUnits));
        user.active = parseActiveUnits(quietly(QStringList{QStringLiteral("--user")} + listUnits));
        r.items = buildItems(registry->scan(), system, user);
        sortItems(r.items);
        return r;
    }));
}

void LaunchItemsManager::finishRefresh() {
    // The flag has to fall before refresh() is called below, or that call would only mark itself
    // pending again and never start.
    isLoading_ = false;
    emit isLoadingChanged();
    emit refreshFinished();
    if (refreshPending_) {
        refreshPending_ = false;
        refresh();
    }
}

// An empty text clears the error. Setting the same text again emits nothing.
void LaunchItemsManager::setError(const QString& text) {
    if (lastError_ == text) return;
    lastError_ = text;
    emit lastErrorChanged();
}

// An id that is not in the current list, for example one that vanished in a refresh, does nothing
// and sets no error.
void LaunchItemsManager::setEnabled(const QString& id, bool enabled) {
    for (const LaunchItem& item : items_)
        if (item.id == id) return setEnabled(item, enabled);
}

// Refuses at once anything not of user origin. An autostart file is rewritten before this returns;
// a unit switch runs in the background and reports through lastError and the refresh that follows.
void LaunchItemsManager::setEnabled(const LaunchItem& item, bool enabled) {
    if (item.origin != LaunchItemOrigin::user) {
        setError(refusalText);
        return;
    }
    if (!item.source || !item.source->isLocalFile()) {
        setError(QStringLiteral("No source path for ") + platform::displayPath(item.label) + QStringLiteral("."));
        return;
    }
    const QString path = item.source->toLocalFile();
    if (path.endsWith(QLatin1String(".desktop"))) {
        // Writing happens only inside the user's own autostart folder.
        const QString dir = QDir::cleanPath(platform::port<LaunchRegistry>().userAutostartDir());
        // The entry's parent must be exactly the autostart folder, so a file in a subfolder of it
        // is refused too. Both sides are cleaned first, so a trailing slash or a ".." does not
        // spoil the comparison.
        if (QDir::cleanPath(QFileInfo(path).absolutePath()) != dir) {
            setError(refusalText);
            return;
        }
        // Hidden is the opposite of enabled: switching on writes Hidden=false. A failed write
        // returns before the refresh, whose success would wipe the message.
        if (const auto failure = writeHidden(path, !enabled)) {
            setError(*failure);
            return;
        }
        refresh();
        return;
    }
    const QString systemctl = platform::port<LaunchRegistry>().systemctl();
    // --now also starts or stops the unit, not just at the next login. The "--" ends the options,
    // so a label that begins with a dash is read as a unit name.
    const QStringList args{QStringLiteral("--user"), enabled ? QStringLiteral("enable") : QStringLiteral("disable"),
                           QStringLiteral("--now"), QStringLiteral("--"), item.label};
    // Not found on PATH: the bare name fails the Shell's executable test with its own text.
    auto future = shell_.run(systemctl.isEmpty() ? QStringLiteral("systemctl") : systemctl, args, false, commandTimeout,
                             /*keepStandardError=*/true);
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        watcher->deleteLater();
        try {
            // A failed command is stored in the future as an exception, which is rethrown here and
            // turned into text.
            watcher->waitForFinished();
            (void)watcher->future().result();
        } catch (...) {
            switchFailure_ = errorText(std::current_exception());
            // Records the newest refresh already begun, so that one still running cannot use up
            // this failure before the refresh requested below has shown it.
            failureBeforeRefresh_ = refreshesStarted_;
            setError(*switchFailure_);
        }
        // Runs after a failure as well, as the command may have changed part of the state before
        // it failed.
        refresh();
    });
    watcher->setFuture(future);
}

// Sets Hidden= in the [Desktop Entry] group and returns nothing on success, or the text to show on
// failure. The new content is built fully in memory first, so a file that cannot be read or has no
// such group is left untouched.
std::optional<QString> LaunchItemsManager::writeHidden(const QString& path, bool hidden) {
    // The path carries a name that is not UTF-8 as its own bytes: the file is opened by those.
    const QByteArray native = platform::nativePath(path);
    const QString shown = platform::displayPath(path);
    const platform::RegularFileRead read = platform::readRegularFile(path, maxEntryBytes);
    if (!read.ok()) return QStringLiteral("Could not read ") + shown + QStringLiteral(": ") + read.reason();
    const QByteArray& text = read.bytes;

    // Rewrite line by line, each line's own ending kept; only the main group's Hidden= changes.
    const QByteArray value = hidden ? QByteArrayLiteral("Hidden=true") : QByteArrayLiteral("Hidden=false");
    QByteArray out;
    bool inMain = false, written = false;
    qsizetype pos = 0;
    // Adds the key at the end of the main group if no line there held it. For "[Desktop Entry]",
    // "Name=A", "[Desktop Action x]" the new line lands between the last two, since after the
    // second header it would belong to the wrong group.
    const auto endMain = [&](QByteArray& into, const QByteArray& eol) {
        if (inMain && !written) {
            into += value + eol;
            written = true;
        }
    };
    QByteArray lastEol = QByteArrayLiteral("\n");
    while (pos < text.size()) {
        qsizetype nl = text.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? text.size() : nl + 1;
        const QByteArray whole = text.mid(pos, end - pos);
        pos = end;
        QByteArray body = whole;
        QByteArray eol;
        if (body.endsWith("\r\n")) eol = "\r\n";
        else if (body.endsWith('\n')) eol = "\n";
        body.chop(eol.size());
        // Remembers the file's own style, so an added line ends in CRLF where its neighbours do.
        if (!eol.isEmpty()) lastEol = eol;
        const QByteArray trimmed = body.trimmed();
        if (trimmed.startsWith('[')) {
            endMain(out, lastEol);
            inMain = trimmed == "[Desktop Entry]";
            out += whole;
            continue;
        }
        if (inMain && !written) {
            const qsizetype eq = trimmed.indexOf('=');
            // Spaces around the key are ignored, so "Hidden = false" matches, while "#Hidden=true"
            // has the key "#Hidden" and is copied as a comment.
            if (eq > 0 && trimmed.left(eq).trimmed() == "Hidden") {
                out += value + (eol.isEmpty() ? QByteArray() : eol);
                written = true;
                continue;
            }
        }
        out += whole;
    }
    if (inMain && !written) {
        // A last line without an ending gets one first; otherwise "Name=A" and the new key would
        // run together as "Name=AHidden=true".
        if (!out.isEmpty() && !out.endsWith('\n')) out += lastEol;
        out += value + lastEol;
        written = true;
    }
    if (!written) return QStringLiteral("No [Desktop Entry] group in ") + shown;

    // A link (say into a package's folder) is replaced by the user's own file, never written through:
    // the copy is written beside it and renamed over the link, so a failed write leaves the link as it was.
    // A name that is not UTF-8 has no text a save file could open it by, so it is replaced the same way,
    // keeping its own permissions.
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and never report one.
    const bool link = ::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (link || native != path.toUtf8()) {
        // Created in the same folder because rename works only within one file system. Each early
        // return below lets the destructor remove the copy. The flush matters: bytes still
        // buffered would be missing from the file when it takes the name.
        QTemporaryFile copy(QFileInfo(path).absolutePath() + QStringLiteral("/.kestrova-XXXXXX.tmp"));
        if (!copy.open() || copy.write(out) != out.size() || !copy.flush())
            return QStringLiteral("Could not write ") + shown + QStringLiteral(": ") + copy.errorString();
        // A link's own mode says nothing useful about a file, so its replacement gets 0644;
        // otherwise the mask keeps the permission bits and drops the file type. It is set before
        // the rename, because a temporary file starts out readable by its owner alone.
        const mode_t mode = link ? mode_t(0644) : mode_t(st.st_mode & 07777);
        if (::fchmod(copy.handle(), mode) != 0 ||
            ::rename(QFile::encodeName(copy.fileName()).constData(), native.constData()) != 0)
            return (link ? QStringLiteral("Could not replace the link ") : QStringLiteral("Could not write ")) + shown +
                   QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        // After the rename the temporary name is gone, so there is nothing left for the destructor
        // to remove.
        copy.setAutoRemove(false);
        return std::nullopt;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step here leaves the old entry whole.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        return QStringLiteral("Could not write ") + shown + QStringLiteral(": ") + save.errorString();
    return std::nullopt;
}

QVariantList LaunchItemsManager::itemsVariant() const {
    QVariantList out;
    for (const LaunchItem& item : items_) out << QVariant::fromValue(item);
    return out;
}

// Keyed by the origin's raw text. An origin with no items has no key at all rather than a zero,
// because the counts are built by counting the items present.
QVariantMap LaunchItemsManager::countsVariant() const {
    QVariantMap out;
    for (auto it = counts_.begin(); it != counts_.end(); ++it)
        out.insert(core::rawValue(it.key()), QVariant::fromValue(static_cast<qint64>(it.value())));
    return out;
}

} // namespace kestrova::cleanup
