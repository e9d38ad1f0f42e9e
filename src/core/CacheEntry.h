#pragma once

#include "core/ReclaimVerdict.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace kestrova::core {

// One entry inside a cache folder, as the cache inspector lists it; followed by its path.
struct CacheEntry {
    Q_GADGET
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(quint64 sizeBytes MEMBER sizeBytes)
    Q_PROPERTY(bool isDirectory MEMBER isDirectory)
    Q_PROPERTY(qint64 childCount MEMBER childCount)
    Q_PROPERTY(QVariant modificationDate READ modificationDateOrNull)
    Q_PROPERTY(kestrova::core::ReclaimVerdict verdict MEMBER verdict)
    Q_PROPERTY(QString identity READ identity)
public:
    QUrl url;
    QString name;
    quint64 sizeBytes = 0; // 0 when no measurement is available
    bool isDirectory = false;
    qint64 childCount = 0; // names directly inside a folder, hidden ones included; 0 for a file
    std::optional<QDateTime> modificationDate;
    ReclaimVerdict verdict; // changeable

    QString identity() const { return url.path(); }
    QVariant modificationDateOrNull() const {
        return modificationDate ? QVariant(*modificationDate) : QVariant();
    }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::CacheEntry)
