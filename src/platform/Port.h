#pragma once

// The platform layer's seam. Each port (HostStats, ProcessTable, Clock, …) is a small interface whose
// Linux implementation is the default; tests install fakes with ScopedPort. Ports are installed at
// start-up or in a test's set-up, never while readers run on other threads.

#include <memory>
#include <mutex>
#include <utility>

namespace kestrova::platform {

template <class P>
struct PortSlot {
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<P>& slot() {
        static std::shared_ptr<P> s;
        return s;
    }
};

// The installed implementation of a port; each port P declares `static std::shared_ptr<P> makeDefault()`,
// defined beside its Linux implementation.
template <class P>
P& port() {
    std::lock_guard lock(PortSlot<P>::mutex());
    auto& s = PortSlot<P>::slot();
    if (!s) s = P::makeDefault();
    return *s;
}

template <class P>
std::shared_ptr<P> portShared() {
    std::lock_guard lock(PortSlot<P>::mutex());
    auto& s = PortSlot<P>::slot();
    if (!s) s = P::makeDefault();
    return s;
}

template <class P>
std::shared_ptr<P> installPort(std::shared_ptr<P> p) {
    std::lock_guard lock(PortSlot<P>::mutex());
    return std::exchange(PortSlot<P>::slot(), std::move(p));
}

// Installs an implementation for one scope (a test) and puts the previous one back.
template <class P>
class ScopedPort {
public:
    explicit ScopedPort(std::shared_ptr<P> p) : previous_(installPort<P>(std::move(p))) {}
    ~ScopedPort() { installPort<P>(std::move(previous_)); }
    ScopedPort(const ScopedPort&) = delete;
    ScopedPort& operator=(const ScopedPort&) = delete;

private:
    std::shared_ptr<P> previous_;
};

} // namespace kestrova::platform
