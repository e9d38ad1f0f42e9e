#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kestrova::core {

QThreadPool* workPool() {
    static QThreadPool* const pool = [] {
        // Never deleted: a task still running at exit must not find its pool destroyed under it. The
        // application's end waits for every task instead.
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("kestrova.work"));
        qAddPostRoutine([] { workPool()->waitForDone(); });
        return made;
    }();
    return pool;
}

void keepGlobalPoolForPainting() { QThreadPool::globalInstance()->setMaxThreadCount(2); }

} // namespace kestrova::core
