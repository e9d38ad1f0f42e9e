#pragma once

// The Uninstaller page's state and derivations: the listed apps, the chosen one, its leftovers with their
// switches, and every text and enabled state the page shows. The view only draws.

#include "cleanup/UninstallerManager.h"
#include "core/AppDiskUsage.h"
#include "disks/DiskMonitor.h"
#include "core/Navigation.h"
#include "ui/KeyedRows.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::cleanup {

namespace view {
// The apps the page offers, in the monitor's order: never under "/System", never this program, and only
// those whose own files may go to the Trash or that a package manager removes; then those whose name
// holds `search` (as typed, without case).
QList<core::AppDiskUsage> filteredApps(const QList<core::AppDiskUsage>& apps, const UninstallerManager& engine,
                                       const QString& search);
} // namespace view

class UninstallerViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::disks::DiskMonitor* disk READ disk WRITE setDisk NOTIFY changed)
    Q_PROPERTY(kestrova::cleanup::UninstallerManager* uninstaller READ uninstaller WRITE setUninstaller NOTIFY changed)
    Q_PROPERTY(kestrova::core::Navigation* appState READ appState WRITE setAppState NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString selectedAppID READ selectedAppID WRITE setSelectedAppID NOTIFY changed)
    Q_PROPERTY(bool includeApp READ includeApp WRITE setIncludeApp NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY changed)
    Q_PROPERTY(QUrl selectedUrl READ selectedUrl NOTIFY changed)
    Q_PROPERTY(QString kindLine READ kindLine NOTIFY changed)
    Q_PROPERTY(bool canRemoveApp READ canRemoveApp NOTIFY changed)
    Q_PROPERTY(QString keptLine READ keptLine NOTIFY changed)
    Q_PROPERTY(QString removalCommand READ removalCommand NOTIFY changed)
    Q_PROPERTY(QVariantList leftovers READ leftovers NOTIFY changed)
    Q_PROPERTY(QString leftoversHeader READ leftoversHeader NOTIFY changed)
    Q_PROPERTY(bool showsNothingLeft READ showsNothingLeft NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(bool isRemoving READ isRemoving NOTIFY changed)
    Q_PROPERTY(QString includeAppLabel READ includeAppLabel NOTIFY changed)
    Q_PROPERTY(QString selectAllLabel READ selectAllLabel NOTIFY changed)
    Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
    Q_PROPERTY(QString moveLabel READ moveLabel NOTIFY changed)
    Q_PROPERTY(bool canMove READ canMove NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsFailure READ messageIsFailure NOTIFY changed)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY changed)
public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, SizeTextRole, UrlRole, SelectedRole };

    explicit UninstallerViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    disks::DiskMonitor* disk() const { return disk_; }
    void setDisk(disks::DiskMonitor* disk);
    UninstallerManager* uninstaller() const { return engine_; }
    void setUninstaller(UninstallerManager* engine);
    core::Navigation* appState() const { return appState_; }
    // Taking the state is the page coming on screen: a pending hand-off is taken at once.
    void setAppState(core::Navigation* state);
    QString searchText() const { return search_; }
    void setSearchText(const QString& text);
    QString selectedAppID() const { return selectedId_; }
    // A change empties the ticked rows, turns includeApp back on and scans the app when it is listed.
    void setSelectedAppID(const QString& id);
    bool includeApp() const { return includeApp_; }
    void setIncludeApp(bool on);

    int count() const { return static_cast<int>(rows_.size()); }
    const QList<core::AppDiskUsage>& rows() const { return rows_; }
    std::optional<core::AppDiskUsage> selectedApp() const;
    bool hasSelection() const { return selectedApp().has_value(); }
    QString selectedName() const;
    QString selectedPath() const;
    QUrl selectedUrl() const;
    QString kindLine() const;
    bool canRemoveApp() const;
    // Why the app's program file stays when the app goes; empty when it moves or there is none.
    QString keptLine() const;
    QString removalCommand() const;
    // The engine's leftovers, only while they belong to the chosen app.
    QList<LeftoverItem> shownLeftovers() const;
    QList<LeftoverItem> checkedLeftovers() const;
    quint64 selectedBytes() const;
    QVariantList leftovers() const;
    QString leftoversHeader() const;
    bool showsNothingLeft() const;
    bool isScanning() const { return engine_ && engine_->isScanning(); }
    bool isRemoving() const { return engine_ && engine_->isRemoving(); }
    QString includeAppLabel() const;
    QString selectAllLabel() const;
    bool canSelectAll() const { return !shownLeftovers().isEmpty(); }
    QString moveLabel() const;
    bool canMove() const;
    QString confirmTitle() const;
    QString confirmMessage() const;
    QString message() const { return engine_ ? engine_->lastMessageText() : QString(); }
    bool messageIsFailure() const { return message().contains(QLatin1String("failed")); }
    ui::ActionOutcome lastResult() const { return engine_ ? engine_->lastResult() : ui::ActionOutcome(); }
    const QSet<QString>& checkedItems() const { return checked_; }

    Q_INVOKABLE void setChecked(const QString& id, bool on);
    Q_INVOKABLE void toggleSelectAll();
    // Moves the ticked leftovers (and the app, when includeApp holds and it may go) after the page's
    // confirmation; resolves when the engine has published.
    QFuture<void> removeChecked();
    Q_INVOKABLE void confirmRemove() { removeChecked(); }
    Q_INVOKABLE void copyRemovalCommand() const;

signals:
    void changed();

private slots:
    void adoptPendingTarget();
    void appsChanged();
    void scanningChanged();

private:
    void rebuild();

    QPointer<disks::DiskMonitor> disk_;
    QPointer<UninstallerManager> engine_;
    QPointer<core::Navigation> appState_;
    QString search_;
    QString selectedId_;
    QSet<QString> checked_;
    bool includeApp_ = true;
    bool scanPending_ = false; // the engine ignored a scan of the chosen app while another ran
    QList<core::AppDiskUsage> rows_;
    friend struct ui::KeyedRows;
    QList<QMetaObject::Connection> diskConnections_, engineConnections_, stateConnections_;
};

} // namespace kestrova::cleanup
