/*
 * Takes a snapshot of the machine through the platform ports and turns its unfavourable parts into
 * warning sentences. capture() fills the fields, and warnings() later works from those stored
 * fields alone, without asking the machine again. The kernel release is reduced to three plain
 * numbers on the way in.
 */
#include "benchmark/RunConditions.h"

#include "benchmark/FixedDecimals.h"
#include "core/CPUTopology.h"
#include "platform/HostStats.h"
#include "platform/Port.h"
#include "platform/PowerSource.h"
#include "platform/ThermalState.h"

#include <QRegularExpression>
#include <sys/utsname.h>

namespace kestrova::benchmark {

namespace {

// warnings() compares the stored text with "Serious" and "Critical", so those two spellings must
// change in both places together.
QString thermalText(platform::ThermalLevel level) {
    switch (level) {
    case platform::ThermalLevel::nominal: return QStringLiteral("Nominal");
    case platform::ThermalLevel::fair: return QStringLiteral("Fair");
    case platform::ThermalLevel::serious: return QStringLiteral("Serious");
    case platform::ThermalLevel::critical: return QStringLiteral("Critical");
    case platform::ThermalLevel::unknown: break;
    }
    return QStringLiteral("Unknown");
}

} // namespace

RunConditions RunConditions::capture(double preRunCPUPercent, const std::function<std::optional<QString>()>& gpuName) {
    RunConditions c;
    const auto& topology = core::CPUTopology::current();
    c.chip = topology.brand;
    c.coreLayout = topology.layoutText();
    c.logicalCores = topology.logicalCores;
    c.physicalMemoryBytes = platform::port<platform::HostStats>().physicalMemory();
    c.systemVersion = systemVersionString();
    // Calling an empty std::function would throw, so the name stays absent when no source is
    // given.
    if (gpuName) c.gpuName = gpuName();
    c.onBattery = isOnBatteryPower();
    c.lowPowerMode = platform::port<platform::PowerSource>().lowPowerMode();
    c.thermalState = thermalText(platform::port<platform::ThermalState>().level());
    c.preRunCPUPercent = preRunCPUPercent;
#ifdef KESTROVA_OPTIMISED_BUILD
    c.optimisedBuild = true;
#else
    c.optimisedBuild = false;
#endif
    return c;
}

bool isOnBatteryPower() { return platform::port<platform::PowerSource>().onBattery(); }

// The conditions are tested independently, so one run can collect several sentences, in this
// order. An empty list means that none applied.
QStringList RunConditions::warnings() const {
    QStringList out;
    if (!optimisedBuild) out.append(QStringLiteral("Built without optimisation — CPU and memory scores are not meaningful"));
    if (lowPowerMode) out.append(QStringLiteral("Low Power Mode was on"));
    if (onBattery) out.append(QStringLiteral("Running on battery"));
    if (thermalState == QLatin1String("Serious") || thermalState == QLatin1String("Critical"))
        out.append(QStringLiteral("Thermal state was ") + thermalState.toLower() +
                   QStringLiteral(" — the computer was throttling"));
    // The limit itself is still accepted: 20.0 gives no warning, while 20.4 gives one that reads
    // "20% busy" after rounding.
    if (preRunCPUPercent > 20) out.append(QStringLiteral("The computer was already ") + fixedDecimals(preRunCPUPercent, 0) + QStringLiteral("% busy"));
    return out;
}

QString systemVersionString(QStringView kernelRelease) {
    // "6.1.0-18-amd64", "6.5", "6.8.0+": the leading dotted numbers, padded to three.
    static const QRegularExpression leading(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const auto match = leading.match(kernelRelease.toString());
    // Going through a number drops leading zeros, so "6.01" becomes "6.1.0". A part that was not
    // captured reads 0, so "6.5" becomes "6.5.0".
    auto part = [&](int i) { return match.hasCaptured(i) ? QString::number(match.captured(i).toULongLong()) : QStringLiteral("0"); };
    // A release that does not begin with a digit has no match at all.
    if (!match.hasMatch()) return QStringLiteral("0.0.0");
    return part(1) + u'.' + part(2) + u'.' + part(3);
}

QString systemVersionString() {
    utsname name{};
    // A failed call gives the same text as a release that cannot be parsed.
    if (uname(&name) != 0) return QStringLiteral("0.0.0");
    return systemVersionString(QString::fromUtf8(name.release));
}

} // namespace kestrova::benchmark
