#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

namespace kestrova::core {

// One installed application and its size. Two rows for the same bundle path are the same row.
struct AppDiskUsage {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QUrl bundleURL MEMBER bundleURL)
    Q_PROPERTY(quint64 sizeBytes MEMBER sizeBytes)
    Q_PROPERTY(QString identity READ identity)
public:
    QString name;
    QUrl bundleURL;
    quint64 sizeBytes = 0;

    QString identity() const { return bundleURL.path(); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::AppDiskUsage)
