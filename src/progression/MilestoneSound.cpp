#include "progression/MilestoneSound.h"

#include "core/LifecycleLog.h"
#include "core/UserDefaults.h"

namespace kestrova::progression {
using core::lifecycle;

MilestoneSound::MilestoneSound(core::UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    qCDebug(lifecycle).noquote() << "MilestoneSound constructed";
}

void MilestoneSound::play() {
    if (!defaults_.boolValue(QStringLiteral("milestoneSound")).value_or(true)) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (lastPlayed_ && lastPlayed_->msecsTo(now) < 1000) return;
    lastPlayed_ = now;
    qCDebug(lifecycle).noquote() << "MilestoneSound play";
}

} // namespace kestrova::progression
