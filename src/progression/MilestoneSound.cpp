#include "progression/MilestoneSound.h"

#include "core/UserDefaults.h"

#include <QLoggingCategory>

namespace kestrova::progression {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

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
