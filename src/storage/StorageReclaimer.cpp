#include "storage/StorageReclaimer.h"

#include <QLoggingCategory>

namespace kestrova::storage {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

StorageReclaimer::StorageReclaimer(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "StorageReclaimer constructed";
}

} // namespace kestrova::storage
