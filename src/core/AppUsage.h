#pragma once

#include "core/ListedProcess.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::core {

// The processes of one application, combined.
struct AppUsage {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QUrl bundleURL READ bundleUrlOrEmpty)
    Q_PROPERTY(bool hasBundle READ hasBundle)
    Q_PROPERTY(QList<qint32> pids MEMBER pids)
    Q_PROPERTY(QList<quint64> startTimes MEMBER startTimes)
    Q_PROPERTY(double cpu MEMBER cpu)
    Q_PROPERTY(quint64 memoryBytes MEMBER memoryBytes)
    Q_PROPERTY(qint64 processCount MEMBER processCount)
public:
    QString id; // the bundle's path, or the process name outside any bundle
    QString name;
    std::optional<QUrl> bundleURL; // absent for a group keyed by process name
    QList<qint32> pids;
    QList<quint64> startTimes; // beside pids: the start time each of them had in the sweep
    double cpu = 0;          // sum of the members' cpu
    quint64 memoryBytes = 0; // sum of the members' memory
    qint64 processCount = 0;

    QString identity() const { return id; }
    QList<ListedProcess> listed() const { return listedProcesses(pids, startTimes); }
    QUrl bundleUrlOrEmpty() const { return bundleURL.value_or(QUrl()); }
    bool hasBundle() const { return bundleURL.has_value(); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::AppUsage)
