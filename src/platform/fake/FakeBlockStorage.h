#pragma once

#include "platform/BlockStorage.h"

#include <QList>
#include <atomic>
#include <mutex>

namespace kestrova::platform::fake {

// Block storage that returns what a test put in; a test fires the change watch itself. Fields may be
// changed between samples (under lock() when a sample may be running).
class FakeBlockStorage final : public BlockStorage {
public:
    std::vector<BlockDisk> diskList;
    QHash<QString, BlockCounters> counterMap;
    std::vector<MountedVolume> volumeList;
    QSet<QString> deviceSet;
    std::optional<QString> name;
    std::atomic<int> countersReads{0};
    std::atomic<int> diskReads{0};
    std::atomic<int> volumeReads{0};
    // Runs inside mountedDevices(), after a sample has read its counters, so a test can hold it open.
    std::function<void()> duringMounts;

    std::mutex& lock() { return mutex_; }

    std::vector<BlockDisk> disks() override {
        ++diskReads;
        std::lock_guard l(mutex_);
        return diskList;
    }
    QHash<QString, BlockCounters> counters() override {
        ++countersReads;
        std::lock_guard l(mutex_);
        return counterMap;
    }
    std::vector<MountedVolume> volumes() override {
        ++volumeReads;
        std::lock_guard l(mutex_);
        return volumeList;
    }
    QSet<QString> mountedDevices() override {
        if (duringMounts) duringMounts();
        std::lock_guard l(mutex_);
        return deviceSet;
    }
    std::optional<QString> systemName() override { return name; }

    class FakeWatch final : public Watch {
    public:
        FakeWatch(FakeBlockStorage* owner, std::function<void()> cb) : owner_(owner) { owner_->watchers_.append(cb); }
        ~FakeWatch() override { owner_->watchers_.clear(); }

    private:
        FakeBlockStorage* owner_;
    };
    std::unique_ptr<Watch> watchChanges(std::function<void()> onChange) override {
        ++watchCount;
        return std::make_unique<FakeWatch>(this, std::move(onChange));
    }
    int watchCount = 0;
    // A mount, unmount or rename, as the system would report it.
    void fire() {
        const auto copy = watchers_;
        for (const auto& cb : copy) cb();
    }

private:
    std::mutex mutex_;
    QList<std::function<void()>> watchers_;
};

} // namespace kestrova::platform::fake
