#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace kestrova::platform {

// One performance level as the kernel describes it. CPU numbers are dense: the position of each online
// CPU in ascending kernel order, so they index per-core lists without gaps.
struct CpuLevel {
    int level = 0;                 // 0 is the fastest level
    QString name;                  // empty when the kernel gives no name
    QList<int> cpus;               // dense numbers, ascending
    std::optional<int> physicalCores;
    quint64 l1InstructionCacheBytes = 0;
    quint64 l1DataCacheBytes = 0;
    quint64 l2CacheBytes = 0;
    std::optional<int> cpusPerL2;
};

// What the processor probe needs of the kernel; every field may be missing.
struct CpuTopologyInfo {
    std::optional<QString> brand;
    bool isAppleSilicon = false;
    std::optional<int> logicalCpus;
    std::optional<int> physicalCores;
    std::optional<quint64> l2CacheBytes; // the first online CPU's level-2 cache
    std::optional<int> cpusPerL2;        // how many CPUs share that cache
    QList<CpuLevel> levels;              // fewer than two: the machine is one homogeneous cluster
};

class CpuTopologySource {
public:
    virtual ~CpuTopologySource() = default;
    virtual CpuTopologyInfo read() const = 0;

    static std::shared_ptr<CpuTopologySource> makeDefault();
};

} // namespace kestrova::platform
