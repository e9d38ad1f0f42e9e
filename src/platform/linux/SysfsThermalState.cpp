/*
 * Grades heat by comparing each zone's temperature with that zone's own trip points and keeping
 * the worst grade. Sysfs is read again on each call, and a file that is missing or not a number
 * counts as absent rather than as zero. A zone without a temperature or a usable trip is passed
 * over and cannot lower the result.
 */
#include "platform/linux/SysfsThermalState.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

namespace kestrova::platform::linux_ {
namespace {

std::optional<QByteArray> readTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(256).trimmed();
}

std::optional<long long> readMillidegrees(const QString& path) {
    const auto text = readTrimmed(path);
    if (!text) return std::nullopt;
    bool ok = false;
    const long long value = text->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

ThermalLevel SysfsThermalState::level() {
    const QDir dir(root_ + QStringLiteral("/sys/class/thermal"));
    ThermalLevel worst = ThermalLevel::unknown;
    for (const QString& zone : dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = dir.filePath(zone) + u'/';
        const auto temp = readMillidegrees(base + QStringLiteral("temp"));
        if (!temp) continue;
        std::optional<long long> critical, passive;
        // Trips are numbered from 0 without gaps, so the first missing type file ends the scan; 64
        // is only an upper bound.
        for (int i = 0; i < 64; ++i) {
            const QString prefix = base + QStringLiteral("trip_point_%1_").arg(i);
            const auto type = readTrimmed(prefix + QStringLiteral("type"));
            if (!type) break;
            const auto at = readMillidegrees(prefix + QStringLiteral("temp"));
            if (!at || *at <= 0) continue;  // disabled trips read 0 or negative
            // Keeps the lowest trip of each kind, so the grade changes at the earliest threshold.
            auto lower = [&](std::optional<long long>& slot) { slot = slot ? std::min(*slot, *at) : *at; };
            if (*type == "critical" || *type == "hot") lower(critical);
            else if (*type == "passive") lower(passive);
        }
        if (!critical && !passive) continue;
        ThermalLevel level = ThermalLevel::nominal;
        // Tested from most to least severe. Values are millidegrees: with a passive trip at 95000,
        // a reading of 86000 is past 85000 and gives fair.
        if (critical && *temp >= *critical) level = ThermalLevel::critical;
        else if (passive && *temp >= *passive) level = ThermalLevel::serious;
        else if (passive && *temp >= *passive - 10'000) level = ThermalLevel::fair;
        // Relies on the enumerators being declared in rising severity, with unknown first.
        worst = std::max(worst, level);
    }
    return worst;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<ThermalState> ThermalState::makeDefault() { return std::make_shared<linux_::SysfsThermalState>(); }
} // namespace kestrova::platform
