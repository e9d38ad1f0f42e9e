#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <type_traits>
#include <utility>

namespace kestrova::core {

// Runs `done` on `owner`'s thread once `future` has finished, and not at all when `owner` is destroyed
// first. A view-model can go while its work runs (its page closed); a continuation bound to it would then
// be handed a dead object, where a watcher it owns simply goes with it. A value-carrying future hands
// `done` its result, and a finish without one (cancelled, or failed) calls nothing.
template <typename T, typename Done>
void whenFinished(const QFuture<T>& future, QObject* owner, Done done) {
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<T>) {
                             done();
                         } else {
                             if (watcher->future().resultCount() > 0) done(watcher->result());
                         }
                     });
    watcher->setFuture(future);
}

} // namespace kestrova::core
