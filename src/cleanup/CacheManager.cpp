#include "cleanup/CacheManager.h"

#include "core/LifecycleLog.h"

namespace kestrova::cleanup {
using core::lifecycle;

CacheManager::CacheManager(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "CacheManager constructed"; }

} // namespace kestrova::cleanup
