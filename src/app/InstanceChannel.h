#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kestrova::app {

// What lstat says of a path, for choosing the folder of the local lock.
struct FolderFacts {
    bool exists = false;
    bool isDirectory = false; // a real folder, not a link to one
    unsigned ownerUid = 0;
    unsigned mode = 0;        // permission bits
};

// The folder for the lock and socket where no session bus runs: the runtime folder when it is an
// absolute, private (0700-style: nothing for group or others) folder of this user; else the program's
// own folder under the user's cache folder, which the caller creates 0700 and checks the same way.
// Never the shared temporary folder, where another user could plant the lock first. Empty when neither
// is usable (the caller then runs without a lock).
QString instanceLockFolder(const QString& runtimeDir, const QString& cacheHome, unsigned uid,
                           const std::function<FolderFacts(const QString&)>& facts);

// One copy of the program per session. The first copy owns the session bus name com.vond.Kestrova
// (atomic, released when the process dies); where no session bus runs, a lock file and a local socket
// in the runtime folder stand in. A later copy asks the first to show its dashboard and exits.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    static inline const QString busName = QStringLiteral("com.vond.Kestrova");
    static inline const QString objectPath = QStringLiteral("/com/vond/Kestrova");
    static inline const QString interfaceName = QStringLiteral("com.vond.Kestrova");
    static inline const QString showDashboardMember = QStringLiteral("showDashboard");

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // True when this process is the first copy (it then listens for requests).
    bool claim();
    // From a later copy: ask the first copy to show its dashboard. Returns once the request was handed over.
    void requestShowDashboard();

signals:
    void showDashboardRequested();

private slots:
    void handleShowDashboardRequest();

private:
    bool claimLocal();
    QString localName() const;

    bool usesBus_ = false;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace kestrova::app
