#pragma once

#include "core/ListedProcess.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/ProcessSample.h"
#include "overview/QuitFlow.h"
#include "ui/DeleteTarget.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace kestrova::core {
class SystemMonitor;
class ProcessManager;
class UserDefaults;
}

namespace kestrova::overview {

// The process table of the CPU and Memory sections: the sampler's latest process list filtered by the
// search text and sorted by a chain of columns, plus the view state around it (selection, and the quit
// flow with its confirmation and result line). Qt Quick's table has no selection of its own, so clicks arrive here with
// their modifier keys. Whatever may be quit (the selection, the pending force quit, a row menu's
// targets) is held as pid and start time, and each sweep drops what it no longer lists, so a process
// that took over an id is never the one quit. Main thread only.
class ProcessTableModel : public QAbstractListModel, public ui::DeleteTarget {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(kestrova::ui::DeleteTarget)
    Q_PROPERTY(Resource resource READ resource WRITE setResource NOTIFY resourceChanged)
    Q_PROPERTY(QString resourceName READ resourceName WRITE setResourceName NOTIFY resourceChanged)
    Q_PROPERTY(int sortColumnIndex READ sortColumnIndex NOTIFY sortChanged)
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(kestrova::core::ProcessManager* processManager READ processManager WRITE setProcessManager NOTIFY
                   processManagerChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ rowCountProperty NOTIFY layoutRefreshed)
    Q_PROPERTY(Column sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    // Quit, Force Quit and the confirmation, with the toolbar's result line.
    Q_PROPERTY(kestrova::overview::QuitFlow* quitFlow READ quitFlow CONSTANT)
    // Whether the Delete command (the key, the Edit menu) has anything to quit.
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY selectionChanged)
    Q_PROPERTY(double cpuScale READ cpuScale NOTIFY layoutRefreshed)
    Q_PROPERTY(double memoryScale READ memoryScale NOTIFY layoutRefreshed)
    Q_PROPERTY(QString title READ title NOTIFY resourceChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY resourceChanged)
    Q_PROPERTY(bool showGraphics READ showGraphics NOTIFY showGraphicsChanged)
    Q_PROPERTY(QString graphicsToggleText READ graphicsToggleText NOTIFY showGraphicsChanged)
    Q_PROPERTY(QString graphicsToggleSymbol READ graphicsToggleSymbol NOTIFY showGraphicsChanged)
    Q_PROPERTY(QString graphicsToggleHelp READ graphicsToggleHelp NOTIFY showGraphicsChanged)
    Q_PROPERTY(bool showsSwapLine READ showsSwapLine NOTIFY swapChanged)
    Q_PROPERTY(QString swapLineText READ swapLineText NOTIFY swapChanged)
    Q_PROPERTY(bool showsSwapOut READ showsSwapOut NOTIFY swapChanged)
    Q_PROPERTY(QString swapOutText READ swapOutText NOTIFY swapChanged)
public:
    enum class Resource { cpu, memory };
    Q_ENUM(Resource)
    enum class Column { pid, app, command, cpu, memory };
    Q_ENUM(Column)
    enum Role {
        PidRole = Qt::UserRole + 1,
        NameRole,
        CommandTextRole,
        CommandSecondaryRole,
        CommandHelpRole,
        CpuTextRole,
        CpuFractionRole,
        MemoryTextRole,
        MemoryFractionRole,
        SelectedRole,
        HasBundleRole,
        BundleUrlRole,
    };

    // One comparator of the sort chain.
    struct SortKey {
        Column column = Column::cpu;
        bool ascending = false;
        bool operator==(const SortKey&) const = default;
    };
    explicit ProcessTableModel(QObject* parent = nullptr);
    ~ProcessTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Resource resource() const { return resource_; }
    void setResource(Resource r);
    // "cpu" or "memory", for views.
    QString resourceName() const { return resource_ == Resource::cpu ? QStringLiteral("cpu") : QStringLiteral("memory"); }
    void setResourceName(const QString& name) { setResource(name == QLatin1String("memory") ? Resource::memory : Resource::cpu); }
    int sortColumnIndex() const { return int(sortColumn()); }
    // A header click by column position: PID, App, Command, CPU %, Memory.
    Q_INVOKABLE void sortByColumn(int column) { if (column >= 0 && column <= int(Column::memory)) sortBy(Column(column)); }
    core::SystemMonitor* monitor() const;
    void setMonitor(core::SystemMonitor* monitor);
    core::ProcessManager* processManager() const;
    void setProcessManager(core::ProcessManager* manager);
    void setDefaults(core::UserDefaults* defaults);

    // The sampler's unfiltered list; normally taken from the monitor on every publication. Rows are
    // updated in place, matched by pid and start time.
    void setProcesses(QList<core::ProcessSample> processes);
    const QList<core::ProcessSample>& visibleProcesses() const { return visible_; }

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    static QList<SortKey> defaultSortOrder(Resource r);
    const QList<SortKey>& sortOrder() const { return sortOrder_; }
    Column sortColumn() const { return sortOrder_.first().column; }
    bool sortAscending() const { return sortOrder_.first().ascending; }
    // A header click: that column leads the chain; clicking the leading column again reverses it.
    void sortBy(Column column);

    // Selection. Modifiers are Qt::KeyboardModifiers as QML hands them over.
    Q_INVOKABLE void clickRow(int row, int modifiers);
    Q_INVOKABLE void clearSelection();
    const QSet<core::ListedProcess>& selection() const { return selection_; }
    int selectionCount() const { return int(selection_.size()); }

    // The processes a right-click on a row applies to (ListedProcess values, by pid): the selection when
    // the row is in it, else the row alone. The menu keeps them while it is open.
    Q_INVOKABLE QVariantList menuTargets(int row) const;
    // The row menu for those targets: maps of {action, text, enabled}; action "divider" separates.
    Q_INVOKABLE QVariantList menuEntries(const QVariantList& targets) const;
    Q_INVOKABLE void triggerMenu(const QString& action, const QVariantList& targets);

    // Quitting, through the quit flow; a quit that went out empties the selection.
    Q_INVOKABLE void quitSelection() { quitSelected(selection_); }
    Q_INVOKABLE void requestForceQuitSelection() { requestForceQuit(selection_); }
    // The Delete command: a plain quit of the selection; nothing with an empty selection.
    Q_INVOKABLE void deletePressed() override { quitSelected(selection_); }
    bool canDelete() const override { return !selection_.isEmpty(); }
    QMetaObject::Connection watchCanDelete(QObject* context, std::function<void()> changed) override {
        return connect(this, &ProcessTableModel::selectionChanged, context, std::move(changed));
    }
    void quitSelected(const QSet<core::ListedProcess>& processes);
    void requestForceQuit(const QSet<core::ListedProcess>& processes);
    QuitFlow* quitFlow() const { return quitFlow_; }

    // Row actions.
    std::optional<core::ProcessSample> processWithID(qint32 pid) const;
    // The listed sample of exactly that process, not of a later one with its id.
    std::optional<core::ProcessSample> processWith(const core::ListedProcess& process) const;
    Q_INVOKABLE void copyPID(qint32 pid) const;
    void revealInFileManager(const core::ListedProcess& process) const;
    Q_INVOKABLE void refreshNow();

    // Meter scales over the visible list: (processor, memory), each at least 1.
    std::pair<double, double> meterScales() const { return {cpuScale_, memoryScale_}; }
    double cpuScale() const { return cpuScale_; }
    double memoryScale() const { return memoryScale_; }

    // Header texts.
    QString title() const;
    QString hint() const;
    bool showGraphics() const;
    Q_INVOKABLE void toggleGraphics();
    QString graphicsToggleText() const;
    QString graphicsToggleSymbol() const;
    QString graphicsToggleHelp() const;
    bool showsSwapLine() const;
    QString swapLineText() const;
    bool showsSwapOut() const;
    QString swapOutText() const;

    // The command cell: its text and whether it is drawn in the secondary style.
    static std::pair<QString, bool> commandCell(const core::ProcessSample& p);
    static double roundedCPU(double cpu);
    static bool swapOutShown(double rate) { return rate > 1024; }

signals:
    void resourceChanged();
    void monitorChanged();
    void processManagerChanged();
    void searchTextChanged();
    void sortChanged();
    void selectionChanged();
    void layoutRefreshed();
    void showGraphicsChanged();
    void swapChanged();

private:
    void rebuild();
    // Which meter scale a pass moved.
    struct Rescaled {
        bool cpu = false;
        bool memory = false;
    };
    void applyRows(QList<core::ProcessSample> next, Rescaled rescaled);
    // The roles a row's delegate must read again when `held` becomes `next`.
    QList<int> changedRoles(const core::ProcessSample& held, const core::ProcessSample& next, Rescaled rescaled) const;
    static QString cpuText(const core::ProcessSample& p);
    int rowOf(const core::ListedProcess& process) const;
    void pullFromMonitor();
    void emitSelectedRows();
    void dropUnlisted();
    int rowCountProperty() const { return int(visible_.size()); }
    bool less(const core::ProcessSample& a, const core::ProcessSample& b) const;
    static QSet<core::ListedProcess> targetSet(const QVariantList& targets);

    Resource resource_ = Resource::cpu;
    QPointer<core::SystemMonitor> monitor_;
    QPointer<core::ProcessManager> manager_;
    QPointer<core::UserDefaults> defaults_;
    QuitFlow* quitFlow_;
    QList<core::ProcessSample> all_;
    QList<core::ProcessSample> visible_;
    QString searchText_;
    QList<SortKey> sortOrder_;
    QSet<core::ListedProcess> selection_;
    std::optional<core::ListedProcess> anchor_; // where a Shift-click range starts
    double cpuScale_ = 1;
    double memoryScale_ = 1;
};

} // namespace kestrova::overview
