#pragma once

// The cache inspector's state and texts: a read-only walk through one cache item's folders. Every text
// the sheet shows is made here; the sheet only draws.

#include "cleanup/CacheManager.h"
#include "core/ReclaimSelection.h"
#include "ui/GradedEntryColumns.h"
#include "ui/KeyedTableModel.h"

#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace kestrova::cleanup {

class CacheCleanerModel;

// The rows of one listing, in the order the listing gave them.
class CacheEntryRows : public kestrova::ui::KeyedTableModel, // base spelt whole for the QML tools
                       public ui::GradedEntryColumns {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit CacheEntryRows(QObject* parent = nullptr);
    void update(const QList<core::CacheEntry>& rows, const QSet<QString>& selection);

private:
    qsizetype size() const override { return rows_.size(); }
    QString keyAt(qsizetype row) const override { return rows_[row].identity(); }
    QVariant cell(qsizetype row, int role) const override {
        return GradedEntryColumns::cell(rows_[row], keyAt(row), role);
    }

    QList<core::CacheEntry> rows_;
};

class CacheInspectorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The cleaner whose inspected item this sheet shows; its manager lists the folders.
    Q_PROPERTY(kestrova::cleanup::CacheCleanerModel* cleaner READ cleaner WRITE setCleaner NOTIFY changed)
    Q_PROPERTY(QString itemName READ itemName NOTIFY changed)
    Q_PROPERTY(QString itemPath READ itemPath NOTIFY changed)
    Q_PROPERTY(bool itemIsFolder READ itemIsFolder NOTIFY changed)
    Q_PROPERTY(QString itemSize READ itemSize NOTIFY changed)
    Q_PROPERTY(int itemRank READ itemRank NOTIFY changed)
    Q_PROPERTY(QString itemReason READ itemReason NOTIFY changed)
    Q_PROPERTY(QString lastUsedText READ lastUsedText NOTIFY changed)
    Q_PROPERTY(QStringList crumbs READ crumbs NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(kestrova::cleanup::CacheEntryRows* rows READ rows CONSTANT)
public:
    using Lister = std::function<QFuture<QList<core::CacheEntry>>(const QUrl&)>;

    explicit CacheInspectorModel(QObject* parent = nullptr);

    CacheCleanerModel* cleaner() const { return cleaner_; }
    void setCleaner(CacheCleanerModel* cleaner);
    // Opens the sheet for `item` at its own folder, with listings from `lister`.
    void open(const core::CacheItem& item, Lister lister);

    QString itemName() const { return item_.name; }
    QString itemPath() const;
    bool itemIsFolder() const { return item_.isDirectory; }
    QString itemSize() const;
    int itemRank() const { return core::rawValue(item_.verdict.rank); }
    QString itemReason() const { return item_.verdict.reason; }
    QString lastUsedText() const;
    // The subfolders entered below the item, outermost first.
    QStringList crumbs() const;
    bool canGoBack() const { return !path_.isEmpty(); }
    QUrl currentFolder() const { return path_.isEmpty() ? item_.url : path_.last(); }
    // "loading", "listed" or "empty".
    QString state() const;
    QString loadingText() const;
    QString emptySymbol() const;
    QString emptyText() const;
    QString footerText() const;
    CacheEntryRows* rows() { return &rows_; }
    const QList<core::CacheEntry>& entries() const { return entries_; }
    bool isLoading() const { return loading_; }

    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE QStringList gestureIds(const QString& rowId) const;
    // The entry a menu or a double-click acts on: the first row, in row order, among `ids`.
    Q_INVOKABLE QString targetFor(const QStringList& ids) const;
    Q_INVOKABLE bool isFolder(const QString& id) const;
    Q_INVOKABLE void openFolder(const QString& id);
    // The double-click: a folder opens, a file is shown in the file manager.
    Q_INVOKABLE void activate(const QStringList& ids);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goToRoot();
    Q_INVOKABLE void goTo(int index);
    Q_INVOKABLE void reveal(const QString& id);
    Q_INVOKABLE void revealCurrent();

signals:
    void changed();

private:
    void setPath(QList<QUrl> path);
    void load();
    void refresh();
    void takeCleanerItem();

    QPointer<CacheCleanerModel> cleaner_;
    core::CacheItem item_;
    Lister lister_;
    QList<QUrl> path_;
    QList<core::CacheEntry> entries_;
    bool loading_ = false;
    core::ReclaimSelection<core::CacheEntry> selection_{&core::CacheEntry::identity};
    // Bumped by every listing; a listing that returns after a newer one began is dropped.
    qint64 generation_ = 0;
    CacheEntryRows rows_;
};

} // namespace kestrova::cleanup
