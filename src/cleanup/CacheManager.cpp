#include "cleanup/CacheManager.h"

#include <QLoggingCategory>

namespace kestrova::cleanup {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

CacheManager::CacheManager(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "CacheManager constructed"; }

} // namespace kestrova::cleanup
