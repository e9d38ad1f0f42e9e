#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kestrova::app {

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
