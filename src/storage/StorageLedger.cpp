#include "storage/StorageLedger.h"

#include <QLoggingCategory>

namespace kestrova::storage {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

StorageLedger::StorageLedger(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "StorageLedger constructed";
}

void StorageLedger::start() { qCDebug(lifecycle).noquote() << "StorageLedger start"; }

} // namespace kestrova::storage
