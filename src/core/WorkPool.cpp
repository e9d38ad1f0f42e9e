#include "core/WorkPool.h"

#include "core/Shell.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kestrova::core {

namespace {
// Long enough for a task to finish the file it writes; short of the quit failsafe (5 s).
constexpr int exitWaitMilliseconds = 3000;
} // namespace

QThreadPool* workPool() {
    static QThreadPool* const pool = [] {
        // Never deleted: a task still running at exit must not find its pool destroyed under it. The
        // application's end ends the children that tasks wait on and then waits for the tasks, a bounded
        // time: a task stuck in the kernel on a dead mount would otherwise hold the exit for good.
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("kestrova.work"));
        qAddPostRoutine([] {
            Shell::endRunning();
            workPool()->waitForDone(exitWaitMilliseconds);
        });
        return made;
    }();
    return pool;
}

void keepGlobalPoolForPainting() { QThreadPool::globalInstance()->setMaxThreadCount(2); }

} // namespace kestrova::core
