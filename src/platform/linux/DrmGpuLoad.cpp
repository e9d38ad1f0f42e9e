/*
 * Reports how busy the graphics hardware is by scanning the card folders under root_ in sysfs and
 * keeping the highest percentage found. Nothing is cached between calls, so each one lists the
 * folder again.
 */
#include "platform/linux/DrmGpuLoad.h"

#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace kestrova::platform::linux_ {

// Empty means no card gave a reading, which differs from 0, an idle card.
std::optional<double> DrmGpuLoad::busyPercent() {
    const QString drm = QString::fromStdString(joinRoot(root_, "/sys/class/drm"));
    static const QRegularExpression card(QStringLiteral("^card[0-9]+$"));
    std::optional<double> best;
    const QStringList names = QDir(drm).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!card.match(name).hasMatch()) continue; // connectors such as card0-DP-1
        const std::string device = (drm + QLatin1Char('/') + name + QStringLiteral("/device")).toStdString();
        // The prefix test tolerates the trailing newline, and "suspending" does not match. A card
        // without a readable status is still queried.
        if (const auto status = readSmallFile(device + "/power/runtime_status")) {
            if (status->rfind("suspended", 0) == 0) continue;
        }
        const auto text = readSmallFile(device + "/gpu_busy_percent");
        if (!text) continue;
        const auto value = parseUnsigned(*text);
        if (!value) continue;
        // Cards are not averaged: readings of 30 and 75 give 75.
        best = std::max(best.value_or(0.0), static_cast<double>(*value));
    }
    if (best) best = std::clamp(*best, 0.0, 100.0);
    return best;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<GpuLoad> GpuLoad::makeDefault() { return std::make_shared<linux_::DrmGpuLoad>(); }
} // namespace kestrova::platform
