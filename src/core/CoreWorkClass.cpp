/*
 * Sorts a process into a work class from its scheduling policy and nice value, and gives each
 * class its raw name, title, symbol and colour name. The texts depend on the class alone, so the
 * scheduling rule can change without touching them.
 */
#include "core/CoreWorkClass.h"

#include <QMetaEnum>

namespace kestrova::core {

QString coreWorkClassRawValue(CoreWorkClass c) {
    return QString::fromLatin1(QMetaEnum::fromType<CoreWorkClass>().valueToKey(int(c)));
}

// Compares against the generated names, case included, so "Performance" finds nothing while
// "performance" does.
std::optional<CoreWorkClass> coreWorkClassFromRaw(const QString& raw) {
    for (auto c : allCoreWorkClasses) {
        if (coreWorkClassRawValue(c) == raw) return c;
    }
    return std::nullopt;
}

QString coreWorkClassTitle(CoreWorkClass c) {
    switch (c) {
    case CoreWorkClass::performance: return QStringLiteral("Performance");
    case CoreWorkClass::efficiency: return QStringLiteral("Efficiency");
    case CoreWorkClass::unspecified: return QStringLiteral("Unspecified");
    }
    return {};
}

QString coreWorkClassSymbol(CoreWorkClass c) {
    switch (c) {
    case CoreWorkClass::performance: return QStringLiteral("bolt.fill");
    case CoreWorkClass::efficiency: return QStringLiteral("leaf.fill");
    case CoreWorkClass::unspecified: return QStringLiteral("circle.dashed");
    }
    return {};
}

QString coreWorkClassColorName(CoreWorkClass c) {
    switch (c) {
    case CoreWorkClass::performance: return QStringLiteral("performanceTint");
    case CoreWorkClass::efficiency: return QStringLiteral("efficiencyTint");
    case CoreWorkClass::unspecified: return QStringLiteral("secondary");
    }
    return {};
}

CoreWorkClass workClassForScheduling(int policy, int nice) {
    // Realtime policies ignore nice, so they are decided before it.
    if (policy == kSchedFifo || policy == kSchedRoundRobin || policy == kSchedDeadline) return CoreWorkClass::performance;
    // Tested before negative nice, so a batch process at nice -5 is still efficiency. A policy not
    // named here is graded by nice alone: policy 0 at nice 0 ends up unspecified.
    if (policy == kSchedIdle || policy == kSchedBatch || nice > 0) return CoreWorkClass::efficiency;
    if (nice < 0) return CoreWorkClass::performance;
    return CoreWorkClass::unspecified;
}

} // namespace kestrova::core
