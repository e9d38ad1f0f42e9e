#include "cleanup/LaunchItemsManager.h"

#include "core/LifecycleLog.h"

namespace kestrova::cleanup {
using core::lifecycle;

LaunchItemsManager::LaunchItemsManager(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "LaunchItemsManager constructed"; }

} // namespace kestrova::cleanup
