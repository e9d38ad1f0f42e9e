#pragma once

// The Cache Cleaner section's derivations and the model its view binds to: the filters, the user's
// selection, the summary and warning lines and the confirmation texts are made here; the view only draws.

#include "cleanup/CacheManager.h"
#include "core/ReclaimSelection.h"
#include "ui/KeyedTableModel.h"

#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace kestrova::core { class UserDefaults; }

namespace kestrova::cleanup {

// The rows of the cleaner's table: the visible items in the manager's order.
class CacheItemRows : public kestrova::ui::KeyedTableModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { ItemId = Qt::UserRole + 1, Name, Rank, Reason, IsDirectory, Owner, SizeText, ModifiedText, AgeText, Selected };
    explicit CacheItemRows(QObject* parent = nullptr);
    void update(const QList<core::CacheItem>& rows, const QSet<QString>& selection);

private:
    qsizetype size() const override { return rows_.size(); }
    QString keyAt(qsizetype row) const override { return rows_[row].identity(); }
    QVariant cell(qsizetype row, int role) const override;

    QList<core::CacheItem> rows_;
};

class CacheCleanerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::cleanup::CacheManager* cache READ cache WRITE setCache NOTIFY changed)
    Q_PROPERTY(double minAgeDays READ minAgeDays WRITE setMinAgeDays NOTIFY changed)
    Q_PROPERTY(double minSizeMB READ minSizeMB WRITE setMinSizeMB NOTIFY changed)
    Q_PROPERTY(int ceiling READ ceiling WRITE setCeiling NOTIFY changed)
    Q_PROPERTY(QStringList ceilingOptions READ ceilingOptions CONSTANT)
    Q_PROPERTY(kestrova::cleanup::CacheItemRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    Q_PROPERTY(kestrova::ui::ScanProgress scanProgress READ scanProgress NOTIFY changed)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
    Q_PROPERTY(QString selectionLine READ selectionLine NOTIFY changed)
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY changed)
    Q_PROPERTY(QString protectedLine READ protectedLine NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY changed)
    Q_PROPERTY(bool canInspect READ canInspect NOTIFY changed)
    Q_PROPERTY(bool canTrash READ canTrash NOTIFY changed)
    Q_PROPERTY(bool warnsState READ warnsState NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmAction READ confirmAction NOTIFY changed)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
    Q_PROPERTY(bool inspecting READ inspecting NOTIFY inspectingChanged)
public:
    explicit CacheCleanerModel(QObject* parent = nullptr);

    CacheManager* cache() const { return cache_; }
    void setCache(CacheManager* cache);
    // The store of "cacheRiskCeiling": the program's by default, a test's own otherwise.
    void setDefaults(core::UserDefaults* defaults);

    double minAgeDays() const { return minAgeDays_; }
    void setMinAgeDays(double v);
    double minSizeMB() const { return minSizeMB_; }
    void setMinSizeMB(double v);
    // The effective ceiling as a rank's raw value: a stored value outside 0…3 acts as 1.
    int ceiling() const;
    // Writes "cacheRiskCeiling".
    void setCeiling(int raw);
    QStringList ceilingOptions() const;
    CacheItemRows* rows() { return &rows_; }

    QList<core::CacheItem> visibleItems() const;
    QList<core::CacheItem> selectedItems() const;
    QList<core::CacheItem> selectedTrashable() const;
    QList<core::CacheItem> selectedProtected() const;
    QList<core::CacheItem> selectedHoldingState() const;
    quint64 selectedBytes() const;
    quint64 rebuildableBytes() const;
    const QSet<QString>& selection() const { return selection_.ids(); }

    bool isScanning() const;
    ui::ScanProgress scanProgress() const;
    QString summaryLine() const;
    QString selectionLine() const;
    QString stateLine() const;
    QString protectedLine() const;
    QString lastError() const;
    ui::ActionOutcome lastResult() const;
    bool canInspect() const { return selectedItems().size() == 1; }
    bool canTrash() const { return !selectedTrashable().isEmpty(); }
    bool warnsState() const { return !selectedHoldingState().isEmpty(); }
    QString confirmTitle() const;
    QString confirmAction() const;
    QString confirmMessage() const;
    bool inspecting() const { return inspected_.has_value(); }
    // The item whose inspector is open.
    const std::optional<core::CacheItem>& inspected() const { return inspected_; }

    Q_INVOKABLE bool isSelected(const QString& id) const { return selection_.contains(id); }
    Q_INVOKABLE void setSelected(const QString& id, bool selected);
    Q_INVOKABLE void toggle(const QString& id) { setSelected(id, !isSelected(id)); }
    Q_INVOKABLE void setSelection(const QStringList& ids);
    Q_INVOKABLE void selectRebuilds();
    // A user scan: when the page comes on screen and from "Rescan".
    Q_INVOKABLE void rescan();
    // "Inspect": the one selected row.
    Q_INVOKABLE void inspectSelection();
    Q_INVOKABLE void closeInspector();
    // The rows a gesture on `rowId` applies to: the selection when the row is part of it, else the row.
    Q_INVOKABLE QStringList gestureIds(const QString& rowId) const;
    // The item a row menu or a double-click acts on: the first of all items, in the manager's order,
    // whose id is among `ids`; empty when none.
    Q_INVOKABLE QString targetFor(const QStringList& ids) const;
    Q_INVOKABLE bool isProtected(const QString& id) const;
    Q_INVOKABLE void inspect(const QString& id);
    // The double-click: inspects the target of `ids`, or closes the inspector when there is none.
    Q_INVOKABLE void activate(const QStringList& ids);
    Q_INVOKABLE void reveal(const QString& id);
    // The menu's "Move to Trash": selects the menu's rows; the view then asks for confirmation.
    Q_INVOKABLE void selectForTrash(const QStringList& ids) { setSelection(ids); }
    // The confirmed move: hands over the trashable selection of this moment and empties the selection
    // once the manager is done.
    Q_INVOKABLE void confirmTrash();

signals:
    void changed();
    void inspectingChanged();

private:
    void refresh();
    const core::CacheItem* itemById(const QString& id) const;

    QPointer<CacheManager> cache_;
    core::UserDefaults* defaults_ = nullptr;
    double minAgeDays_ = 0;
    double minSizeMB_ = 0;
    core::ReclaimSelection<core::CacheItem> selection_{&core::CacheItem::identity};
    std::optional<core::CacheItem> inspected_;
    CacheItemRows rows_;
};

} // namespace kestrova::cleanup
