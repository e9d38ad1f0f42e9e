#include "storage/StorageReclaimer.h"

#include "core/LifecycleLog.h"

namespace kestrova::storage {
using core::lifecycle;

StorageReclaimer::StorageReclaimer(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "StorageReclaimer constructed";
}

} // namespace kestrova::storage
