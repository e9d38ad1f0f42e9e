/*
 * Answers the cleaner's questions about memory, time and delays by forwarding each to a shared
 * platform object or to a Qt or standard timer. The four host figures go through one reader under
 * one mutex, held only for that single read, so two successive calls may see different moments.
 * Cgroup headroom, regions and the clock are reached without that lock.
 */
#include "overview/MemoryCleanerPlatform.h"

#include "platform/CgroupMemory.h"
#include "platform/Clock.h"
#include "platform/HostStats.h"
#include "platform/Port.h"

#include <QTimer>
#include <thread>

namespace kestrova::overview {
namespace {

// The real system behind the cleaner. The figures come from the same HostStats reader the sampler uses,
// so the cleaner's "free" agrees with what the memory section shows.
class SystemMemoryCleanerPlatform final : public MemoryCleanerPlatform {
public:
    SystemMemoryCleanerPlatform()
        : host_(platform::portShared<platform::HostStats>()),
          cgroup_(platform::portShared<platform::CgroupMemory>()),
          regions_(platform::portShared<platform::MemoryRegions>()),
          clock_(platform::portShared<platform::Clock>()) {}

    std::optional<int> pressureLevel() override {
        std::lock_guard lock(mutex_);
        const auto level = host_->pressureLevel();
        if (!level) return std::nullopt;
        return int(*level);
    }
    std::optional<quint64> freeMemoryBytes() override {
        std::lock_guard lock(mutex_);
        const auto vm = host_->vmReading();
        if (!vm) return std::nullopt;
        // A page size of 0 falls back to 4096, so 1000 free pages then give 4,096,000 bytes rather
        // than 0.
        return vm->freeCount * (vm->pageSize ? vm->pageSize : 4096);
    }
    quint64 availableMemoryBytes() override {
        std::lock_guard lock(mutex_);
        const auto vm = host_->vmReading();
        // A failed reading becomes 0 here, whereas freeMemoryBytes() returns an absent value, so a
        // caller cannot tell failure from no memory available.
        return vm ? vm->availableBytes : 0;
    }
    quint64 physicalMemoryBytes() override {
        std::lock_guard lock(mutex_);
        return host_->physicalMemory();
    }
    std::optional<quint64> cgroupHeadroomBytes() override { return cgroup_->headroomBytes(); }
    platform::MemoryRegions& regions() override { return *regions_; }
    std::chrono::steady_clock::time_point steadyNow() override { return clock_->steady(); }
    QDateTime now() override { return clock_->now(); }
    // Blocks the calling thread for the whole pause; after() is the variant that returns at once.
    void settle(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) override {
        // The task runs in the thread of `context`, which needs an event loop, and is dropped if
        // `context` is destroyed first.
        QTimer::singleShot(delay, context, std::move(task));
    }

private:
    // HostStats readers are not promised to be thread-safe; the run and worker threads share this one.
    std::mutex mutex_;
    std::shared_ptr<platform::HostStats> host_;
    std::shared_ptr<platform::CgroupMemory> cgroup_;
    std::shared_ptr<platform::MemoryRegions> regions_;
    std::shared_ptr<platform::Clock> clock_;
};

} // namespace

std::shared_ptr<MemoryCleanerPlatform> MemoryCleanerPlatform::makeDefault() {
    return std::make_shared<SystemMemoryCleanerPlatform>();
}

} // namespace kestrova::overview
