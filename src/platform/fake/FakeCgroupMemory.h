/*
 * Reports one headroom figure, fixed at construction; without an argument the answer is nullopt,
 * which plays a missing figure.
 */
#pragma once

#include "platform/CgroupMemory.h"

namespace kestrova::platform::fake {

class FakeCgroupMemory final : public CgroupMemory {
public:
    explicit FakeCgroupMemory(std::optional<quint64> headroom = std::nullopt) : headroom_(headroom) {}
    std::optional<quint64> headroomBytes() const override { return headroom_; }

private:
    std::optional<quint64> headroom_;
};

} // namespace kestrova::platform::fake
