#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::core {

// One process's disk traffic.
struct DiskIOProcess {
    Q_GADGET
    Q_PROPERTY(qint32 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QUrl bundleURL READ bundleUrlOrEmpty)
    Q_PROPERTY(bool hasBundle READ hasBundle)
    Q_PROPERTY(quint64 totalRead MEMBER totalRead)
    Q_PROPERTY(quint64 totalWritten MEMBER totalWritten)
    Q_PROPERTY(double readRate MEMBER readRate)
    Q_PROPERTY(double writeRate MEMBER writeRate)
public:
    qint32 id = 0;
    QString name;
    std::optional<QUrl> bundleURL;
    quint64 totalRead = 0; // since the process started
    quint64 totalWritten = 0;
    double readRate = 0; // bytes per second; 0 on the first sample or a counter going back
    double writeRate = 0;

    qint32 identity() const { return id; }
    QUrl bundleUrlOrEmpty() const { return bundleURL.value_or(QUrl()); }
    bool hasBundle() const { return bundleURL.has_value(); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::DiskIOProcess)
