#pragma once

#include "platform/Spawner.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace kestrova::platform::fake {

// Starts real children through the system spawner, counting starts; can hide each child's end from the
// runner (as if its termination notification had been lost) or report every tool as not executable.
class FakeSpawner final : public Spawner {
public:
    explicit FakeSpawner(std::shared_ptr<Spawner> real = Spawner::makeDefault()) : real_(std::move(real)) {}

    std::atomic<bool> loseExitNotifications{false};
    std::atomic<bool> nothingExecutable{false};
    std::atomic<int> spawnCount{0};

    bool isExecutable(const QString& path) const override {
        return !nothingExecutable && real_->isExecutable(path);
    }

    // The arguments of every start, in order.
    QList<QStringList> spawnedArguments() const {
        std::lock_guard lock(mutex_);
        return arguments_;
    }

    SpawnResult spawn(const QString& path, const QStringList& args) override {
        ++spawnCount;
        {
            std::lock_guard lock(mutex_);
            arguments_.append(args);
        }
        SpawnResult result = real_->spawn(path, args);
        if (!loseExitNotifications) return result;
        if (auto* child = std::get_if<std::unique_ptr<ChildProcess>>(&result))
            return std::unique_ptr<ChildProcess>(std::make_unique<Silent>(std::move(*child)));
        return result;
    }

private:
    class Silent final : public ChildProcess {
    public:
        explicit Silent(std::unique_ptr<ChildProcess> child) : child_(std::move(child)) {}
        pid_t pid() const override { return child_->pid(); }
        int stdoutFd() const override { return child_->stdoutFd(); }
        int exitFd() const override { return -1; }
        bool waitForExit() override { return false; }
        bool isRunning() override { return child_->isRunning(); }
        std::optional<ChildExit> reap() override { return child_->reap(); }
        bool sendSignal(int signal) override { return child_->sendSignal(signal); }

    private:
        std::unique_ptr<ChildProcess> child_;
    };

    std::shared_ptr<Spawner> real_;
    mutable std::mutex mutex_;
    QList<QStringList> arguments_;
};

} // namespace kestrova::platform::fake
