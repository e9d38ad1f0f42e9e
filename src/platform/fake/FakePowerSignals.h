/*
 * Plays power, display and wake events through three independent fakes. Each keeps its observers
 * in the order they registered and calls them directly, so their effects are complete when the
 * triggering call returns.
 */
#pragma once

#include "platform/DisplaySleep.h"
#include "platform/PowerSource.h"
#include "platform/SystemPowerEvents.h"

#include <vector>

namespace kestrova::platform::fake {

// Power source whose answers tests set; notify() plays the change to the observers.
class FakePowerSource final : public PowerSource {
public:
    bool battery = false;
    bool lowPower = false;
    bool onBattery() override { return battery; }
    bool lowPowerMode() override { return lowPower; }
    void observe(std::function<void()> changed) override { observers_.push_back(std::move(changed)); }
    // Carries no value: set battery or lowPower first, since observers have to query them to learn
    // what changed.
    void notify() {
        for (auto& o : observers_) o();
    }

private:
    std::vector<std::function<void()>> observers_;
};

class FakeDisplaySleep final : public DisplaySleep {
public:
    void observe(std::function<void(bool)> changed) override { observers_.push_back(std::move(changed)); }
    // Passes the state on without storing or comparing it, so set(true) twice notifies twice, and
    // an observer added later hears nothing of it.
    void set(bool asleep) {
        for (auto& o : observers_) o(asleep);
    }

private:
    std::vector<std::function<void(bool)>> observers_;
};

class FakeSystemPowerEvents final : public SystemPowerEvents {
public:
    void observeWake(std::function<void()> woke) override { observers_.push_back(std::move(woke)); }
    void wake() {
        for (auto& o : observers_) o();
    }

private:
    std::vector<std::function<void()>> observers_;
};

} // namespace kestrova::platform::fake
