#pragma once

#include "core/ListedProcess.h"

#include <QAbstractListModel>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::ui {
struct KeyedRows;
}

namespace kestrova::overview {

// One row of a top-apps list, built by the list's owner.
struct TopAppsRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QUrl bundleURL READ bundleUrlOrEmpty)
    Q_PROPERTY(bool hasBundle READ hasBundle)
    Q_PROPERTY(QString detail READ detailText)
    Q_PROPERTY(bool hasDetail READ hasDetail)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QList<qint32> pids MEMBER pids)
    Q_PROPERTY(QList<quint64> startTimes MEMBER startTimes)
public:
    QString id;
    QString name;
    std::optional<QUrl> bundleURL;
    std::optional<QString> detail;
    QString value;
    double fraction = 0;
    QList<qint32> pids;
    QList<quint64> startTimes; // beside pids, from the same sweep: a quit reaches only those processes

    QUrl bundleUrlOrEmpty() const { return bundleURL.value_or(QUrl()); }
    bool hasBundle() const { return bundleURL.has_value(); }
    QString detailText() const { return detail.value_or(QString()); }
    bool hasDetail() const { return detail.has_value(); }
    QList<core::ListedProcess> listed() const { return core::listedProcesses(pids, startTimes); }
    bool operator==(const TopAppsRow&) const = default;
};

// The row menu and the reveal action of the top-apps list.
// Views reach it as TopAppsMenu; TopAppsList is the list view itself.
class TopAppsList : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TopAppsMenu)
    QML_SINGLETON
public:
    using QObject::QObject;

    // Entry titles top to bottom; "-" is the divider. Quit entries only with a quit action and pids,
    // the divider and "Show in File Manager" only with a bundle.
    static QStringList menuEntries(const TopAppsRow& row, bool canQuit);
    Q_INVOKABLE QStringList menuEntriesFor(const QVariant& row, bool canQuit) const;

    // Opens a file manager window with the item selected; absent on success, else the reason.
    static std::optional<QString> revealInFileManager(const QUrl& url);
    Q_INVOKABLE QString reveal(const QUrl& url) const { return revealInFileManager(url).value_or(QString()); }
};

// The rows of a top-apps list as typed roles, updated in place by `id`: a pass moves, inserts and removes
// rows and reports of a kept row only the roles whose value changed, so a row's delegate re-reads just
// the value or the bar that moved.
class TopAppsRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // TopAppsRow values, in display order.
    Q_PROPERTY(QVariantList rows READ rowsVariant WRITE setRowsVariant NOTIFY rowsChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, BundleRole, DetailRole, HasDetailRole, ValueRole, FractionRole };

    using QAbstractListModel::QAbstractListModel;

    QVariantList rowsVariant() const;
    void setRowsVariant(const QVariantList& rows);
    void setRows(const QList<TopAppsRow>& rows);
    const QList<TopAppsRow>& rows() const { return rows_; }
    // The row at `index` as it stands now (its processes included), or an empty row.
    Q_INVOKABLE QVariant rowAt(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rowsChanged();

private:
    friend struct ui::KeyedRows;
    QList<TopAppsRow> rows_;
};

} // namespace kestrova::overview

Q_DECLARE_METATYPE(kestrova::overview::TopAppsRow)
