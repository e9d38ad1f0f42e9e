#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <mutex>

namespace kestrova::core {

namespace {

QThreadPool* pool = nullptr;
std::once_flag made;

void waitForWork() {
    if (pool) pool->waitForDone();
}

} // namespace

QThreadPool* workPool() {
    std::call_once(made, [] {
        // Never deleted: a task still running at exit must not find its pool destroyed under it. The
        // application's end waits for every task instead.
        pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("kestrova.work"));
        qAddPostRoutine(waitForWork);
    });
    return pool;
}

void keepGlobalPoolForPainting() { QThreadPool::globalInstance()->setMaxThreadCount(2); }

} // namespace kestrova::core
