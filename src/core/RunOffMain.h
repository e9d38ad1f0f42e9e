#pragma once

#include "core/WhenFinished.h"
#include "core/WorkPool.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace kestrova::core {

// Runs `work` on `pool` and hands its value to `then` on `owner`'s thread; nothing runs once `owner` is
// gone. The work sees only the copies it was given. A work that throws hands nothing over.
template <typename Work, typename Then>
void runOffMain(QThreadPool* pool, QObject* owner, Work work, Then then) {
    whenFinished(QtConcurrent::run(pool, std::move(work)), owner, std::move(then));
}

// The same on the program's work pool.
template <typename Work, typename Then>
void runOffMain(QObject* owner, Work work, Then then) {
    runOffMain(workPool(), owner, std::move(work), std::move(then));
}

} // namespace kestrova::core
