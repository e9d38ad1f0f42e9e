/*
 * Grades a load percentage into one of five bands, with one limit for efficiency cores and two for
 * performance cores. The band is then the key for the rest: its raw name, label and colour name
 * are looked up from it, and a raw name can be turned back into a band.
 */
#include "core/CoreLoadBand.h"

#include <QMetaEnum>
#include <cmath>

namespace kestrova::core {

bool isEfficiencyClusterName(const QString& name) {
    return name.contains(QLatin1String("efficiency"), Qt::CaseInsensitive);
}

// A limit belongs to the band above it: an efficiency core is normal at 89.9 and pinned at 90, a
// performance core is busy at 50 and pinned at 80.
CoreLoadBand classifyCoreLoad(bool efficiencyCore, double load) {
    // Has to come first: comparisons with NaN are false, so NaN would fall through to a pinned
    // band.
    if (!std::isfinite(load)) return efficiencyCore ? CoreLoadBand::efficiencyNormal : CoreLoadBand::performanceLight;
    if (efficiencyCore) return load < 90 ? CoreLoadBand::efficiencyNormal : CoreLoadBand::efficiencyPinned;
    if (load < 50) return CoreLoadBand::performanceLight;
    if (load < 80) return CoreLoadBand::performanceBusy;
    return CoreLoadBand::performancePinned;
}

// The raw name is the enumerator's own identifier, so renaming an enumerator changes it.
QString coreLoadBandRawValue(CoreLoadBand band) {
    return QString::fromLatin1(QMetaEnum::fromType<CoreLoadBand>().valueToKey(int(band)));
}

std::optional<CoreLoadBand> coreLoadBandFromRaw(const QString& raw) {
    for (auto band : allCoreLoadBands) {
        if (coreLoadBandRawValue(band) == raw) return band;
    }
    return std::nullopt;
}

QString coreLoadBandLabel(CoreLoadBand band) {
    switch (band) {
    case CoreLoadBand::efficiencyNormal: return QStringLiteral("Efficiency, normal");
    case CoreLoadBand::efficiencyPinned: return QStringLiteral("Efficiency, pinned");
    case CoreLoadBand::performanceLight: return QStringLiteral("Performance, light");
    case CoreLoadBand::performanceBusy: return QStringLiteral("Performance, busy");
    case CoreLoadBand::performancePinned: return QStringLiteral("Performance, pinned");
    }
    return {};
}

QString coreLoadBandColorName(CoreLoadBand band) {
    switch (band) {
    case CoreLoadBand::efficiencyNormal: return QStringLiteral("green");
    case CoreLoadBand::efficiencyPinned: return QStringLiteral("yellow");
    case CoreLoadBand::performanceLight: return QStringLiteral("blue");
    case CoreLoadBand::performanceBusy: return QStringLiteral("orange");
    case CoreLoadBand::performancePinned: return QStringLiteral("red");
    }
    return {};
}

} // namespace kestrova::core
