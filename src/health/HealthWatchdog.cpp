#include "health/HealthWatchdog.h"

#include "core/DiagnosticsJournal.h"
#include "core/LifecycleLog.h"

#include <QCoreApplication>

namespace kestrova::health {
using core::lifecycle;

HealthWatchdog::HealthWatchdog(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "HealthWatchdog constructed"; }

} // namespace kestrova::health

namespace kestrova::health {

void HealthWatchdog::start() {
    if (started_) return;
    started_ = true;
    // The previous-session verdict; also writes this session's marker and installs the crash hooks.
    core::checkPreviousSession(QCoreApplication::applicationVersion());
    qCDebug(lifecycle).noquote() << "HealthWatchdog start";
}

} // namespace kestrova::health
