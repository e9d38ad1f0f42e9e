#pragma once

#include "platform/CpuTopologySource.h"

#include <QString>

namespace kestrova::platform {

// Reads /proc/cpuinfo and /sys/devices under a root directory ("/" in production, a fixture tree in tests).
// Levels come from the hybrid PMU CPU lists (cpu_core, cpu_atom), else from distinct cpu_capacity values;
// turbo frequencies are never used, since favoured cores would invent clusters.
class LinuxCpuTopologySource final : public CpuTopologySource {
public:
    explicit LinuxCpuTopologySource(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    CpuTopologyInfo read() const override;

    // "0-3,8,10-11" → 0,1,2,3,8,10,11; malformed pieces are skipped.
    static QList<int> parseCpuList(const QString& text);
    // "32K", "2M", "512" → bytes; nullopt when unreadable.
    static std::optional<quint64> parseCacheSize(const QString& text);

private:
    QString root_;
};

} // namespace kestrova::platform
