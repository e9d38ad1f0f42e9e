#pragma once

#include "network/NetworkConnection.h"
#include "network/NetworkMonitor.h"
#include "network/NetworkTexts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::network {

// The Connections pane: the filter (stored), the shared search, the rows and the empty texts. While the
// pane is not on show it builds no rows and follows no samples: thousands of sockets' rows are tens of
// megabytes, rebuilt on every sample.
class NetworkConnectionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        kestrova::network::NetworkMonitor* network READ networkObject WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex NOTIFY changed)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
public:
    static constexpr const char* filterKey = "networkConnectionFilter";
    explicit NetworkConnectionsModel(QObject* parent = nullptr);
    NetworkMonitor* networkObject() const { return network_; }
    void setNetwork(NetworkMonitor* m);
    QString search() const { return search_; }
    void setSearch(const QString& s);
    bool shown() const { return shown_; }
    void setShown(bool on);
    QString filterRaw() const;
    int filterIndex() const;
    void setFilterIndex(int index);
    QStringList filterLabels() const;
    QVariantList rows() const;
    int count() const;
    QString emptyHeadline() const { return view::connectionsEmptyHeadline(filterRaw(), search_); }
    QString emptyMessage() const { return view::connectionsEmptyMessage(filterRaw(), search_); }

signals:
    void networkChanged();
    void changed();

private:
    QList<NetworkConnection> visible() const;
    QPointer<NetworkMonitor> network_;
    QMetaObject::Connection wire_;
    QString search_;
    bool shown_ = true;
};

} // namespace kestrova::network
