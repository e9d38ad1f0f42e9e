#include "storage/StorageLedger.h"

#include "core/LifecycleLog.h"

namespace kestrova::storage {
using core::lifecycle;

StorageLedger::StorageLedger(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "StorageLedger constructed";
}

void StorageLedger::start() { qCDebug(lifecycle).noquote() << "StorageLedger start"; }

} // namespace kestrova::storage
