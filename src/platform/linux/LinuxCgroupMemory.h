#pragma once

#include "platform/CgroupMemory.h"

#include <QString>

namespace kestrova::platform {

// Reads /proc/self/cgroup and the memory controller under a root directory. cgroup v2: memory.max −
// memory.current; v1: memory.limit_in_bytes − memory.usage_in_bytes. Each ancestor's limit counts too.
class LinuxCgroupMemory final : public CgroupMemory {
public:
    explicit LinuxCgroupMemory(QString root = QStringLiteral("/"), QString selfCgroup = QStringLiteral("/proc/self/cgroup"))
        : root_(std::move(root)), selfCgroup_(std::move(selfCgroup)) {}
    std::optional<quint64> headroomBytes() const override;

private:
    QString root_;
    QString selfCgroup_; // relative to root_
};

} // namespace kestrova::platform
