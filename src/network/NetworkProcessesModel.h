/*
 * Declares a QML model that shows one monitor's processes as filtered rows, with a count and texts
 * for an empty list. Everything but the search text, the connection and the icon cache is derived
 * on reading, so a getter repeats the filtering each time it is called.
 */
#pragma once

#include "core/NetworkProcess.h"
#include "network/NetworkMonitor.h"
#include "network/NetworkTexts.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::network {

// The Processes pane: the idle rule (stored), the shared search, the rows with their icons and the peak.
class NetworkProcessesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        kestrova::network::NetworkMonitor* network READ networkObject WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool hideIdle READ hideIdle WRITE setHideIdle NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
public:
    // Names the stored setting; under another name a saved choice would no longer be found and
    // hideIdle would return to true.
    static constexpr const char* hideIdleKey = "networkHideIdleProcesses";
    explicit NetworkProcessesModel(QObject* parent = nullptr);
    NetworkMonitor* networkObject() const { return network_; }
    void setNetwork(NetworkMonitor* m);
    QString search() const { return search_; }
    void setSearch(const QString& s);
    bool hideIdle() const;
    void setHideIdle(bool on);
    QVariantList rows() const;
    int count() const;
    QString countText() const { return QString::number(count()) + QStringLiteral(" shown"); }
    // The three texts for an empty list depend on the search alone and can be read whether or not
    // rows exist.
    QString emptyHeadline() const { return view::processesEmptyHeadline(search_); }
    QString emptyMessage() const { return view::processesEmptyMessage(search_); }
    QString emptySymbol() const { return view::processesEmptySymbol(search_); }

signals:
    void networkChanged();
    void changed();

private:
    QList<core::NetworkProcess> visible() const;
    QUrl iconOf(const core::NetworkProcess& p) const;
    QPointer<NetworkMonitor> network_;
    // The single link to the current monitor, cut in setNetwork before the next is made, so a
    // replaced monitor no longer triggers changed.
    QMetaObject::Connection wire_;
    QString search_;
    // Mutable because rows is const and yet fills the cache through iconOf.
    mutable QHash<QString, QUrl> icons_; // by row id: the application of a pid is looked up once
};

} // namespace kestrova::network
