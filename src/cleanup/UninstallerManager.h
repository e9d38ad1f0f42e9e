#pragma once

#include "cleanup/LeftoverItem.h"
#include "core/AppDiskUsage.h"
#include "core/ReclaimVerdict.h"
#include "core/TrashSafety.h"
#include "platform/InstalledApps.h"
#include "platform/PackageOwnership.h"
#include "platform/UserFolders.h"
#include "ui/ActionOutcome.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::cleanup {

// What one removal did, handed from the worker to the main thread.
struct RemovalTally {
    qint64 count = 0;
    quint64 bytes = 0;
    bool appRemoved = false;
    QSet<QString> trashedPaths;
    QStringList failures;
    QStringList refused;
};

// One folder searched for leftovers. `exactId` folders hold one child per app, named exactly by its
// Flatpak app id or snap name; the others match by name, alias or desktop id.
struct LeftoverFolder {
    enum class Match { byName, flatpakId, snapName };
    QString category;
    QString path;
    Match match = Match::byName;
};

// Whether the program file of a self-installed app goes with it: it goes only when it is the app's alone
// (an AppImage, or a file in ~/Applications or in a folder named for the app, started by no other entry
// and not part of a package that other installed packages need). Otherwise it is kept, with the reason.
struct AppFileVerdict {
    std::optional<QUrl> url; // the file that moves; absent when there is none or it is kept
    QString program;         // the program file, as the entry names it
    QString moved;           // what the guard moves for `url`: its checked folder and its own name
    QString keptReason;      // why it stays, for the user; empty when it moves or there is none
    bool operator==(const AppFileVerdict&) const = default;
};

// The uninstaller: finds what an application left in the user's folders, grades each leftover, and moves
// the chosen ones, and on request the application itself, to the Trash. Packaged applications (dpkg,
// Flatpak, Snap) are never touched themselves; their package manager removes them. Owned by the main
// thread; the file work runs on workers.
class UninstallerManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The service container owns the uninstaller.")
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isRemoving READ isRemoving NOTIFY isRemovingChanged)
    Q_PROPERTY(QString lastMessage READ lastMessageText NOTIFY lastMessageChanged)
    Q_PROPERTY(bool hasLastMessage READ hasLastMessage NOTIFY lastMessageChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY lastResultChanged)
public:
    explicit UninstallerManager(QObject* parent = nullptr);

    const QList<LeftoverItem>& leftovers() const { return leftovers_; }
    // The bundle path the published leftovers belong to; empty before the first scan.
    const QString& leftoversFor() const { return leftoversFor_; }
    bool isScanning() const { return scanning_; }
    bool isRemoving() const { return removing_; }
    const std::optional<QString>& lastMessage() const { return lastMessage_; }
    QString lastMessageText() const { return lastMessage_.value_or(QString()); }
    bool hasLastMessage() const { return lastMessage_.has_value(); }
    ui::ActionOutcome lastResult() const { return lastResult_; }

    // Both return at once, changing nothing, while the same kind of operation runs.
    QFuture<void> scanLeftovers(const core::AppDiskUsage& app);
    QFuture<void> remove(const core::AppDiskUsage& app, const QList<LeftoverItem>& items, bool includeApp);

    // The installed-app records behind the listed apps, read away from the main thread; told by
    // appsChanged. A call during a load loads again when it ends.
    void loadApps();
    std::optional<platform::InstalledApp> record(const QString& bundlePath) const;
    // The decision about the app's program file, made when the apps were loaded.
    AppFileVerdict appFile(const QString& bundlePath) const { return appFiles_.value(bundlePath); }

    std::function<void(quint64 bytes, qint64 items, bool removedApp)> onUninstalled;
    std::function<void()> onScanCompleted;

    // The type's functions, free of instance state and callable from any thread.
    static QList<LeftoverFolder> leftoverFolders(const platform::UserFolderSet& folders);
    // The leftover folders the shared guard accepts as roots; a refused one (a user folder, a folder
    // holding or lying in one) is left out with a log line.
    static QList<LeftoverFolder> searchedFolders(const platform::UserFolderSet& folders,
                                                 const core::TrashSafety& safety);
    // What moves for a leftover: a direct child of one of `folders`, inside the home, allowed by the
    // shared guard. Absent when refused.
    static std::optional<QString> leftoverTrashPath(const QUrl& url, const QList<LeftoverFolder>& folders,
                                                    const core::TrashSafety& safety);
    static QList<LeftoverItem> findLeftovers(const QUrl& bundleURL, const QString& appName,
                                             const std::optional<platform::InstalledApp>& record,
                                             const QList<LeftoverFolder>& folders);
    static core::ReclaimVerdict leftoverVerdict(const QString& category);
    // The removal guard: inside the home and allowed by the shared guard.
    static bool canTrash(const QUrl& url);
    static std::optional<QString> trashPath(const QUrl& url, const core::TrashSafety& safety);
    // Whether the app at `url` is this program: its desktop id is ours, or it is the file we run from.
    static bool isOwnApp(const QUrl& url, const std::optional<platform::InstalledApp>& record = std::nullopt);
    // What moves to the Trash when the app itself goes: an AppImage file, or the program a plain desktop
    // entry starts; none for packaged apps, whose own files are never touched.
    static std::optional<QUrl> appTrashURL(const std::optional<platform::InstalledApp>& record);
    // Whether `record`'s program file is its own (see AppFileVerdict); `all` are every listed app.
    static AppFileVerdict appFileVerdict(const platform::InstalledApp& record,
                                         const std::vector<platform::InstalledApp>& all,
                                         platform::PackageOwnership& packages, const core::TrashSafety& safety);
    // The command that removes a packaged app, for the user to copy; never run.
    static std::optional<QString> removalCommand(const platform::InstalledApp& record);
    static RemovalTally removeWorker(const QList<LeftoverItem>& items, const std::optional<QUrl>& appURL,
                                     const QString& appName, quint64 appSizeBytes);
    static QString messageFor(const RemovalTally& tally);
    // The result chip of a removal; none when nothing moved.
    static std::optional<ui::ActionOutcome> outcomeFor(const RemovalTally& tally, const QString& appName);

    static const QString ownIdentifier;

signals:
    void leftoversChanged();
    void isScanningChanged();
    void isRemovingChanged();
    void lastMessageChanged();
    void lastResultChanged();
    void appsChanged();

private:
    void finishRemoval(const RemovalTally& tally, const QString& appName);
    void setScanning(bool v);
    void setRemoving(bool v);
    void setLastMessage(std::optional<QString> m);

    QList<LeftoverItem> leftovers_;
    QString leftoversFor_;
    bool scanning_ = false;
    bool removing_ = false;
    std::optional<QString> lastMessage_;
    ui::ActionOutcome lastResult_;
    QHash<QString, platform::InstalledApp> records_;
    QHash<QString, AppFileVerdict> appFiles_;
    bool loadingApps_ = false;
    bool reloadApps_ = false;
};

} // namespace kestrova::cleanup
