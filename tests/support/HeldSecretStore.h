#pragma once

#include "platform/SecretStore.h"
#include "platform/fake/FakeSecretStore.h"

#include <QObject>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <mutex>

namespace kestrova::test {

// A keyring that holds every call until it is let go, as a locked one does while its prompt is open;
// then it answers as the in-memory store `inner` does.
class HeldSecretStore final : public platform::SecretStore {
public:
    platform::SecretStatus save(const QString& s, const QString& a, const QByteArray& v) override {
        hold();
        return inner.save(s, a, v);
    }
    platform::SecretStatus read(const QString& s, const QString& a, QByteArray* v) override {
        hold();
        return inner.read(s, a, v);
    }
    platform::SecretStatus remove(const QString& s, const QString& a) override {
        hold();
        return inner.remove(s, a);
    }
    void letGo() {
        std::lock_guard guard(lock_);
        held_ = false;
        released_.notify_all();
    }
    platform::fake::FakeSecretStore inner;

private:
    void hold() {
        std::unique_lock guard(lock_);
        released_.wait(guard, [this] { return !held_; });
    }
    std::mutex lock_;
    std::condition_variable released_;
    bool held_ = true;
};

// How often a 10 ms timer fires while the event loop runs for `ms`: about ms / 10 unless something holds
// the thread.
inline int ticksOver(int ms) {
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QTest::qWait(ms);
    return ticks;
}

} // namespace kestrova::test
