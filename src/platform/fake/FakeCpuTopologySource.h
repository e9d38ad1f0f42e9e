#pragma once

#include "platform/CpuTopologySource.h"

#include <atomic>

namespace kestrova::platform::fake {

// Hands out a fixed description and counts how often it was asked.
class FakeCpuTopologySource final : public CpuTopologySource {
public:
    explicit FakeCpuTopologySource(CpuTopologyInfo info = {}) : info_(std::move(info)) {}
    CpuTopologyInfo read() const override {
        ++reads;
        return info_;
    }
    mutable std::atomic<int> reads{0};

private:
    CpuTopologyInfo info_;
};

} // namespace kestrova::platform::fake
