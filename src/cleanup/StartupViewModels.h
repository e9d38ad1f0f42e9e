#pragma once

// The Startup section's derivations and the model its view binds to: every text the view shows is made
// here; the view only draws.

#include "cleanup/LaunchItemsManager.h"
#include "ui/KeyedRows.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrova::cleanup {

namespace view {
// Rows of `items` in their order that the scope and the (trimmed, case-insensitive) query keep.
QList<core::LaunchItem> filtered(const QList<core::LaunchItem>& items, LaunchItemScope scope, const QString& query);
std::int64_t hiddenCount(const QHash<core::LaunchItemOrigin, std::int64_t>& counts, LaunchItemScope scope);
QString summary(qsizetype rows, std::int64_t hidden);
// The row a menu acts on: the first row in table order whose id is selected; -1 for none.
int menuTarget(const QList<core::LaunchItem>& rows, const QStringList& selectedIds);
} // namespace view

class StartupModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::cleanup::LaunchItemsManager* launchItems READ launchItems WRITE setLaunchItems NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString scopeRaw READ scopeRaw WRITE setScopeRaw NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString summary READ summaryText NOTIFY changed)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LabelRole, AddedByRole, AddedByTipRole, ProgramRole, ProgramTipRole,
                LoadedRole, LoadedTextRole, LoadedTipRole, SwitchableRole, WritableRole, ActionRole, ActionTipRole };

    explicit StartupModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    LaunchItemsManager* launchItems() const { return manager_; }
    void setLaunchItems(LaunchItemsManager* m);
    QString query() const { return query_; }
    void setQuery(const QString& q);
    // Stored as the setting "startupScope"; anything but "all" acts as "yours".
    QString scopeRaw() const;
    void setScopeRaw(const QString& raw);
    int count() const { return static_cast<int>(rows_.size()); }
    QString summaryText() const;
    QString emptyHeadline() const;
    QString emptySymbol() const;
    QString emptyMessage() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE QString labelAt(int row) const;
    Q_INVOKABLE QString sourcePathAt(int row) const;
    // The row the context menu acts on for these selected ids (table order); -1 offers no menu.
    Q_INVOKABLE int menuTargetFor(const QStringList& selectedIds) const { return view::menuTarget(rows_, selectedIds); }
    Q_INVOKABLE void revealAt(int row) const;
    Q_INVOKABLE void copyLabelAt(int row) const;

signals:
    void changed();

private:
    void rebuild();
    friend struct ui::KeyedRows;
    QPointer<LaunchItemsManager> manager_;
    QString query_;
    QList<core::LaunchItem> rows_;
};

} // namespace kestrova::cleanup
