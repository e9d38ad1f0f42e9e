#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrova::core {

struct CoreWorkClassMeta {
    Q_GADGET
public:
    // The kind of processor time a process asks for. Linux has no per-thread service classes; the class
    // comes from the process's scheduling policy and nice value (workClassForScheduling).
    enum class CoreWorkClass { performance, efficiency, unspecified };
    Q_ENUM(CoreWorkClass)
};
using CoreWorkClass = CoreWorkClassMeta::CoreWorkClass;

inline constexpr std::array<CoreWorkClass, 3> allCoreWorkClasses{
    CoreWorkClass::performance, CoreWorkClass::efficiency, CoreWorkClass::unspecified};

QString coreWorkClassRawValue(CoreWorkClass c);
std::optional<CoreWorkClass> coreWorkClassFromRaw(const QString& raw);
QString coreWorkClassTitle(CoreWorkClass c);
QString coreWorkClassSymbol(CoreWorkClass c);
// "performanceTint", "efficiencyTint" or "secondary"; the theme resolves it.
QString coreWorkClassColorName(CoreWorkClass c);

// Kernel scheduling policies by the numbers the process scheduling port reports.
inline constexpr int kSchedOther = 0, kSchedFifo = 1, kSchedRoundRobin = 2, kSchedBatch = 3, kSchedIdle = 5,
                     kSchedDeadline = 6;

// A realtime policy: performance; SCHED_IDLE, SCHED_BATCH or nice > 0: efficiency; nice < 0: performance;
// anything else: unspecified.
CoreWorkClass workClassForScheduling(int policy, int nice);

} // namespace kestrova::core
