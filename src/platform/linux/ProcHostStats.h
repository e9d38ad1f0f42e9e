#pragma once

#include "platform/HostStats.h"

#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::platform::linux_ {

// Host statistics from /proc and statvfs. root stands for "/" so tests can point it at a fixture tree;
// volumePath is the directory whose filesystem is the start-up volume (the home directory).
class ProcHostStats final : public HostStats {
public:
    explicit ProcHostStats(QString root = QStringLiteral("/"), QString volumePath = QString());

    std::optional<CpuTickCounts> cpuTicks() override;
    std::optional<std::vector<CpuTickCounts>> coreTicks() override;
    std::optional<VmReading> vmReading() override;
    // The pswpout line of /proc/vmstat and the page size.
    std::optional<VmReading> swapOutReading() override;
    quint64 physicalMemory() override;
    std::optional<SwapUsage> swapUsage() override;
    std::optional<qint64> pressureLevel() override;
    // One read of /proc/meminfo, of zram's counters and of /proc/vmstat for all of them.
    MemoryReadings memoryReadings() override;
    std::optional<VolumeCapacities> volumeCapacities() override;
    // The btime line of /proc/stat.
    std::optional<qint64> bootTime() override;

    // One /proc/stat line ("cpu ..." or "cpuN ...") mapped to the four classes; absent when malformed.
    static std::optional<CpuTickCounts> parseCpuLine(std::string_view line);

    // /proc/meminfo as kB values by key, in the file's order. Some sixty lines looked up a dozen times a
    // pass: a list of them costs less than a tree of allocated nodes.
    class Meminfo {
    public:
        void add(std::string_view key, quint64 kb) { fields_.emplace_back(key, kb); }
        // The first line of that key.
        const quint64* find(std::string_view key) const {
            for (const auto& [name, kb] : fields_)
                if (name == key) return &kb;
            return nullptr;
        }
        bool contains(std::string_view key) const { return find(key) != nullptr; }

    private:
        std::vector<std::pair<std::string, quint64>> fields_;
    };

private:
    quint64 zramBytes() const;
    VmReading vmFrom(const Meminfo& m) const;
    static quint64 physicalFrom(const std::optional<Meminfo>& m);
    static std::optional<SwapUsage> swapFrom(const Meminfo& m);
    qint64 pressureFrom(const Meminfo& m) const;

    QString root_;
    QString volumePath_;
};

} // namespace kestrova::platform::linux_
