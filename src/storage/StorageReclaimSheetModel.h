#pragma once

#include "storage/ReclaimEntry.h"
#include "storage/StorageReclaimer.h"
#include "core/ReclaimSelection.h"
#include "ui/GradedEntryColumns.h"
#include "ui/KeyedTableModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::storage {

// The rows of the review sheet's table: the visible entries in the reviewer's order.
class ReclaimEntryRows : public kestrova::ui::KeyedTableModel, // base spelt whole for the QML tools
                         public ui::GradedEntryColumns {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ReclaimEntryRows(QObject* parent = nullptr);
    void update(const QList<ReclaimEntry>& rows, const QSet<QString>& selection);

private:
    qsizetype size() const override { return rows_.size(); }
    QString keyAt(qsizetype row) const override { return rows_[row].id(); }
    QVariant cell(qsizetype row, int role) const override {
        return GradedEntryColumns::cell(rows_[row], keyAt(row), role);
    }

    QList<ReclaimEntry> rows_;
};

// What the review sheet of one location shows, derived from the shared reviewer's published state: the
// rank ceiling, the user's selection, the summary lines and the confirmation texts. Nothing is ever
// selected for the user, and only what the user selected and the ceiling shows is handed over.
class StorageReclaimSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::storage::StorageReclaimer* reclaimer READ reclaimer WRITE setReclaimer NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(QString pathText READ pathText NOTIFY changed)
    Q_PROPERTY(QString categorySymbol READ categorySymbol NOTIFY changed)
    Q_PROPERTY(int locationRank READ locationRank NOTIFY changed)
    Q_PROPERTY(int ceiling READ ceiling WRITE setCeiling NOTIFY changed)
    Q_PROPERTY(QStringList ceilingOptions READ ceilingOptions CONSTANT)
    Q_PROPERTY(kestrova::storage::ReclaimEntryRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool canSelectRebuilds READ canSelectRebuilds NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(bool canRescan READ canRescan NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QString selectedLine READ selectedLine NOTIFY changed)
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY changed)
    Q_PROPERTY(QString protectedLine READ protectedLine NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY changed)
    Q_PROPERTY(bool canTrash READ canTrash NOTIFY changed)
    Q_PROPERTY(bool warnsState READ warnsState NOTIFY changed)
    Q_PROPERTY(bool canDismiss READ canDismiss NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmAction READ confirmAction NOTIFY changed)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY changed)
    Q_PROPERTY(int selectionSize READ selectionSize NOTIFY changed)
public:
    explicit StorageReclaimSheetModel(QObject* parent = nullptr);

    StorageReclaimer* reclaimer() const { return reclaimer_; }
    // The ceiling starts from the location under review when the reviewer is set.
    void setReclaimer(StorageReclaimer* reclaimer);

    QString label() const;
    QString reason() const;
    QString pathText() const;
    QString categorySymbol() const;
    int locationRank() const;
    int ceiling() const { return core::rawValue(ceiling_); }
    void setCeiling(int raw);
    QStringList ceilingOptions() const;
    ReclaimEntryRows* rows() { return &rows_; }

    QList<ReclaimEntry> visibleEntries() const;
    QList<ReclaimEntry> selectedEntries() const;
    QList<ReclaimEntry> trashableEntries() const;
    QList<ReclaimEntry> protectedSelection() const;
    QList<ReclaimEntry> stateHoldingSelection() const;
    quint64 trashableBytes() const;

    bool canSelectRebuilds() const;
    bool canClear() const { return !selection_.isEmpty(); }
    bool canRescan() const;
    bool isBusy() const;
    QString busyText() const;
    QString countLine() const;
    QString selectedLine() const;
    QString stateLine() const;
    QString protectedLine() const;
    QString message() const;
    bool showsEmptyState() const;
    bool canTrash() const;
    bool warnsState() const { return !stateHoldingSelection().isEmpty(); }
    bool canDismiss() const;
    QString confirmTitle() const;
    QString confirmAction() const;
    QString confirmMessage() const;
    ui::ActionOutcome lastResult() const;
    int selectionSize() const { return int(selection_.size()); }

    Q_INVOKABLE bool isSelected(const QString& id) const { return selection_.contains(id); }
    Q_INVOKABLE void setSelected(const QString& id, bool selected);
    Q_INVOKABLE void toggle(const QString& id) { setSelected(id, !isSelected(id)); }
    Q_INVOKABLE void selectRebuilds();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void rescan();
    // The confirmed trash: hands over the trashable entries of this moment; the selection empties once
    // the reviewer is done.
    Q_INVOKABLE void confirmTrash();
    // Opens the file manager on the location's folder.
    Q_INVOKABLE void reveal();
    // The entry the row's context menu reveals: the first of the reviewer's entries among the rows the
    // menu is for (the selection when the row is selected, else the row). Empty when there is none.
    Q_INVOKABLE QString revealTargetFor(const QString& rowId) const;
    Q_INVOKABLE void revealEntry(const QString& id);

signals:
    void changed();

private:
    void refresh();
    void openCeiling();

    QPointer<StorageReclaimer> reclaimer_;
    core::ReclaimRank ceiling_ = core::ReclaimRank::rebuildsSlowly;
    bool ceilingOpened_ = false;
    core::ReclaimSelection<ReclaimEntry> selection_{&ReclaimEntry::id};
    ReclaimEntryRows rows_;
};

} // namespace kestrova::storage
