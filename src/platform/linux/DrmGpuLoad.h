#pragma once

#include "platform/GpuLoad.h"

#include <QString>

namespace kestrova::platform::linux_ {

// gpu_busy_percent of every DRM card that has it (amdgpu). A card whose device is runtime-suspended
// is skipped: reading the attribute would wake it, which costs more power than the reading is worth.
class DrmGpuLoad final : public GpuLoad {
public:
    explicit DrmGpuLoad(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    std::optional<double> busyPercent() override;

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
