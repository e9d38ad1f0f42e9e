#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrova::core {

struct CoreLoadBandMeta {
    Q_GADGET
public:
    // How loaded a core or a cluster is right now, with separate limits for efficiency and performance cores.
    enum class CoreLoadBand { efficiencyNormal, efficiencyPinned, performanceLight, performanceBusy, performancePinned };
    Q_ENUM(CoreLoadBand)
};
using CoreLoadBand = CoreLoadBandMeta::CoreLoadBand;

inline constexpr std::array<CoreLoadBand, 5> allCoreLoadBands{
    CoreLoadBand::efficiencyNormal, CoreLoadBand::efficiencyPinned, CoreLoadBand::performanceLight,
    CoreLoadBand::performanceBusy, CoreLoadBand::performancePinned};

// Whether a cluster of that name holds efficiency cores: the topology names its levels, and the name
// is all a view holds of it.
bool isEfficiencyClusterName(const QString& name);

// load in percent; a value that is not finite never reads as pinned.
CoreLoadBand classifyCoreLoad(bool efficiencyCore, double load);

QString coreLoadBandRawValue(CoreLoadBand band);
std::optional<CoreLoadBand> coreLoadBandFromRaw(const QString& raw);
QString coreLoadBandLabel(CoreLoadBand band);
// The standard named colour: "green", "yellow", "blue", "orange" or "red"; the theme resolves it.
QString coreLoadBandColorName(CoreLoadBand band);

} // namespace kestrova::core
