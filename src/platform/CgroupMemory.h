#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

namespace kestrova::platform {

// How much more memory this process's control group may use before its limit (and the OOM killer).
class CgroupMemory {
public:
    virtual ~CgroupMemory() = default;
    // The smallest headroom over the group and its ancestors; nullopt when no limit applies or none is readable.
    virtual std::optional<quint64> headroomBytes() const = 0;

    static std::shared_ptr<CgroupMemory> makeDefault();
};

} // namespace kestrova::platform
