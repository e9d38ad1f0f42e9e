#include "aiusage/UsageSourceStore.h"

#include "core/LifecycleLog.h"

#include "aiusage/TranscriptSource.h"

#include <QUrl>

namespace kestrova::aiusage {
using core::lifecycle;

UsageSourceStore::UsageSourceStore(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    const TranscriptSource builtIn = TranscriptSource::builtIn();
    roots_.append({builtIn.id, QUrl::fromLocalFile(expandTilde(builtIn.path)), builtIn.format, builtIn.name});
    qCDebug(lifecycle).noquote() << "UsageSourceStore constructed";
}

} // namespace kestrova::aiusage
