/*
 * Implements Avahi's event-loop table with Qt objects: a watch becomes a pair of socket notifiers
 * and a timeout becomes a single-shot timer. When one fires, its lambda calls the callback Avahi
 * registered, on the thread whose event loop serves the Qt object. Avahi creates, updates and
 * frees them through the function table at the end.
 */
#include "platform/linux/AvahiQtPoll.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <sys/time.h>

// Avahi's headers only declare this type and AvahiTimeout and leave the fields to the loop
// implementation, so both are defined at global scope.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted{};
    AvahiWatchEvent happened{};
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    QTimer* timer = nullptr;
};

namespace kestrova::platform::linux_ {
namespace {

// Error and hang-up have no notifier of their own; a read notifier fires for both.
void fire(AvahiWatch* w, AvahiWatchEvent event) {
    w->happened = event;
    // The callback may free the watch: nothing touches it afterwards.
    w->callback(w, w->fd, event, w->userdata);
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent event) {
    w->wanted = event;
    w->read->setEnabled(event & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP));
    w->write->setEnabled(event & AVAHI_WATCH_OUT);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata) {
    auto* w = new AvahiWatch{fd, event, AvahiWatchEvent{}, callback, userdata, nullptr, nullptr};
    w->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(w->read, &QSocketNotifier::activated, w->read, [w] { fire(w, AVAHI_WATCH_IN); });
    QObject::connect(w->write, &QSocketNotifier::activated, w->write, [w] { fire(w, AVAHI_WATCH_OUT); });
    watchUpdate(w, event);
    return w;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) { return w->happened; }

void watchFree(AvahiWatch* w) {
    // Freeing can happen inside a notifier's own signal, so the notifiers are silenced now and
    // deleted on a later turn. The watch itself can go at once because the silenced lambdas no
    // longer use it.
    w->read->setEnabled(false);
    w->write->setEnabled(false);
    w->read->deleteLater();
    w->write->deleteLater();
    delete w;
}

void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv) {
    // A null time disarms the timeout but keeps it for a later update.
    if (!tv) {
        t->timer->stop();
        return;
    }
    struct timeval now {};
    gettimeofday(&now, nullptr);
    // Avahi passes an absolute wall-clock time: now 100.9 s and due 102.4 s gives 2000 - 500 =
    // 1500 ms. A due time in the past is clamped to 0 and fires on the next turn.
    const qint64 millis = (static_cast<qint64>(tv->tv_sec) - now.tv_sec) * 1000 + (tv->tv_usec - now.tv_usec) / 1000;
    t->timer->start(static_cast<int>(std::clamp<qint64>(millis, 0, 24LL * 3600 * 1000)));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata) {
    auto* t = new AvahiTimeout{callback, userdata, new QTimer};
    t->timer->setSingleShot(true);
    t->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { t->callback(t, t->userdata); });
    timeoutUpdate(t, tv);
    return t;
}

void timeoutFree(AvahiTimeout* t) {
    t->timer->stop();
    t->timer->deleteLater();
    delete t;
}

} // namespace

const AvahiPoll* qtAvahiPoll() {
    static const AvahiPoll poll{nullptr, watchNew, watchUpdate, watchGetEvents, watchFree,
                                timeoutNew, timeoutUpdate, timeoutFree};
    return &poll;
}

} // namespace kestrova::platform::linux_
