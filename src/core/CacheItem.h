#pragma once

#include "core/ReclaimVerdict.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

namespace kestrova::core {

// One item directly inside a cache root. Rows are followed by the item's path, so a re-measured or
// re-graded item stays the same row.
struct CacheItem {
    Q_GADGET
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(quint64 sizeBytes MEMBER sizeBytes)
    Q_PROPERTY(QVariant modificationDate READ modificationDateOrNull)
    Q_PROPERTY(QVariant lastAccessDate READ lastAccessDateOrNull)
    Q_PROPERTY(bool isDirectory MEMBER isDirectory)
    Q_PROPERTY(QString owner MEMBER owner)
    Q_PROPERTY(kestrova::core::ReclaimVerdict verdict MEMBER verdict)
    Q_PROPERTY(QString identity READ identity)
public:
    QUrl url;
    QString name;          // last path component
    quint64 sizeBytes = 0; // the item and everything below it
    std::optional<QDateTime> modificationDate;
    std::optional<QDateTime> lastAccessDate;
    bool isDirectory = false;
    QString owner;          // the cache root, home shown as "~"
    ReclaimVerdict verdict; // changeable

    QString identity() const { return url.path(); }
    QVariant modificationDateOrNull() const {
        return modificationDate ? QVariant(*modificationDate) : QVariant();
    }
    QVariant lastAccessDateOrNull() const { return lastAccessDate ? QVariant(*lastAccessDate) : QVariant(); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::CacheItem)
