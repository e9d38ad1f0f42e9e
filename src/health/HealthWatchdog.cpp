#include "health/HealthWatchdog.h"

#include "core/DiagnosticsJournal.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace kestrova::health {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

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
