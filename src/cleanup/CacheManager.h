#pragma once

#include "core/CacheItem.h"
#include "core/MacUse.h"

#include <QList>
#include <QSet>
#include <QObject>
#include <functional>

namespace kestrova::cleanup {

// The cache finder and cleaner. Not built yet: it finds nothing.
class CacheManager : public QObject {
    Q_OBJECT
public:
    explicit CacheManager(QObject* parent = nullptr);

    // The kinds of use the cache grading takes into account.
    QSet<core::MacUse> uses;
    std::function<void(quint64 bytes, qint64 items)> onReclaimed;
    std::function<void()> onScanCompleted;

    // The items of the last scan; empty until a scan has completed.
    const QList<core::CacheItem>& items() const { return items_; }

signals:
    void itemsChanged();

private:
    QList<core::CacheItem> items_;
};

} // namespace kestrova::cleanup
