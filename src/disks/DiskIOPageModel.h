#pragma once

#include "core/DiskIOProcess.h"
#include "disks/DiskIOMonitor.h"
#include "ui/KeyedListModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::disks {

// What the Disk I/O section draws from the disk input/output monitor: the two rates, their histories
// and the rows of the process table after the search, updated in place by process identifier. The
// selection is the section's own and survives a search that hides a selected row.
class DiskIOPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::disks::DiskIOMonitor* monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString readRateText READ readRateText NOTIFY ratesChanged)
    Q_PROPERTY(QString writeRateText READ writeRateText NOTIFY ratesChanged)
    Q_PROPERTY(QVariantList readHistory READ readHistory NOTIFY historyChanged)
    Q_PROPERTY(QVariantList writeHistory READ writeHistory NOTIFY historyChanged)
    Q_PROPERTY(kestrova::ui::KeyedListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
public:
    explicit DiskIOPageModel(QObject* parent = nullptr);

    DiskIOMonitor* monitor() const { return monitor_; }
    void setMonitor(DiskIOMonitor* monitor);
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    QString readRateText() const;
    QString writeRateText() const;
    QVariantList readHistory() const;
    QVariantList writeHistory() const;
    ui::KeyedListModel* rows() { return &rows_; }

    QList<qint32> selection() const;
    int selectedCount() const { return int(selection_.size()); }
    // A click on a row: alone it selects that row only; with the command key it adds or removes it;
    // with shift it selects the shown rows from the last clicked one to it.
    Q_INVOKABLE void click(qint32 pid, int modifiers);
    // Up (-1) or Down (+1) from the keyboard: alone it selects the next shown row; with shift it grows or
    // shrinks the range from the last clicked row. The index of the row moved to, or -1 with no rows.
    Q_INVOKABLE int step(int delta, int modifiers);

    // The table's rows: every process in the monitor's order, or those whose name contains the search
    // under the locale's case-insensitive comparison or whose decimal identifier contains it as typed.
    static QList<core::DiskIOProcess> visibleProcesses(const QList<core::DiskIOProcess>& processes,
                                                       const QString& searchText);
    // One row of the table, keyed by "pid".
    static QVariantMap rowOf(const core::DiskIOProcess& process, bool selected);

signals:
    void monitorChanged();
    void searchTextChanged();
    void ratesChanged();
    void historyChanged();
    void selectionChanged();

private:
    void rebuildRows();

    QPointer<DiskIOMonitor> monitor_;
    QString searchText_;
    QSet<qint32> selection_;
    std::optional<qint32> anchor_;
    std::optional<qint32> cursor_; // the row last clicked or stepped to
    QList<qint32> shownPids_;
    ui::KeyedListModel rows_;
};

} // namespace kestrova::disks
