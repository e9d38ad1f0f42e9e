#include "cleanup/UninstallerManager.h"

#include "core/LifecycleLog.h"

namespace kestrova::cleanup {
using core::lifecycle;

UninstallerManager::UninstallerManager(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "UninstallerManager constructed"; }

} // namespace kestrova::cleanup
