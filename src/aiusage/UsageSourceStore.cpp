#include "aiusage/UsageSourceStore.h"

#include "core/LifecycleLog.h"

#include <QDir>

namespace kestrova::aiusage {
using core::lifecycle;

UsageSourceStore::UsageSourceStore(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // The built-in source: the agent's projects folder in the home directory.
    roots_.append({QUuid(QStringLiteral("{6f1c2d0e-6a3b-4c55-9a57-2f2a8d1b0c01}")),
                   QDir::homePath() + QStringLiteral("/.claude/projects"), QStringLiteral("claudeCode"),
                   QStringLiteral("Claude Code")});
    qCDebug(lifecycle).noquote() << "UsageSourceStore constructed";
}

} // namespace kestrova::aiusage
