#include "core/ResourceSnapshot.h"
#include "core/SystemStats.h"
#include "core/VolumeUse.h"
#include "platform/linux/ProcHostStats.h"
#include "platform/linux/StatvfsVolumeCapacity.h"
#include "platform/linux/SysfsBlockStorage.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <iostream>

using namespace kestrova;

TEST(VolumeUse, UsedOverUsedAndAvailableAsDfHasIt) {
    struct Case {
        quint64 used, available;
        double fraction;
    } cases[] = {
        {30, 10, 0.75}, // 60 more kept in reserve count on neither side
        {0, 10, 0},
        {10, 0, 1},
        {0, 0, 0},
        {~0ull, ~0ull, 0.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(core::volumeUsedFraction(c.used, c.available), c.fraction) << c.used;

    core::ResourceSnapshot s;
    s.diskUsedBytes = 30;
    s.diskFreeBytes = 10;
    EXPECT_EQ(core::volumeUsedFraction(s), 0) << "no total: nothing known";
    s.diskTotalBytes = 100;
    EXPECT_DOUBLE_EQ(core::volumeUsedFraction(s), 0.75);
}

namespace {

// `df -B1 --output=target,used,avail PATH`: the mount point and the two figures its Use% divides.
struct Df {
    QString target;
    quint64 used = 0, available = 0;
};
std::optional<Df> df(const QString& path) {
    QProcess p;
    p.start("df", {"-B1", "--output=target,used,avail", path});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return std::nullopt;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 2) return std::nullopt;
    const QStringList f = lines[1].split(' ', Qt::SkipEmptyParts);
    if (f.size() < 3) return std::nullopt;
    return Df{f[0], f[1].toULongLong(), f[2].toULongLong()};
}

} // namespace

// The home volume as each page reads it (the sampler's figures behind the Overview, This Computer, the
// popover, the floating page, the fleet snapshot and the alerts; the Storage page's reading; the Drives
// page's volume list) agrees with df's Use%.
TEST(VolumeUseLive, EveryReadingOfTheHomeVolumeAgreesWithDf) {
    if (QStandardPaths::findExecutable("df").isEmpty()) GTEST_SKIP() << "no df(1)";
    const QString home = QDir::homePath();
    const auto before = df(home);
    ASSERT_TRUE(before);

    platform::linux_::ProcHostStats host(QStringLiteral("/"), home);
    const core::SystemStats::VolumeCapacity capacity = core::SystemStats::volumeCapacity(host.volumeCapacities());
    core::ResourceSnapshot snapshot;
    snapshot.diskTotalBytes = capacity.total;
    snapshot.diskUsedBytes = capacity.used;
    snapshot.diskFreeBytes = capacity.free;
    const double sampler = core::volumeUsedFraction(snapshot);

    const auto reading = platform::linux_::StatvfsVolumeCapacity().capacityOf(home);
    ASSERT_TRUE(reading && reading->used && reading->available);
    const double storage = core::volumeUsedFraction(quint64(*reading->used), quint64(*reading->available));

    std::optional<double> drives;
    for (const auto& v : platform::linux_::SysfsBlockStorage().volumes())
        if (v.mountPoint == before->target && v.usedBytes) drives = core::volumeUsedFraction(*v.usedBytes, v.availableBytes);

    const auto after = df(home);
    ASSERT_TRUE(after);
    // Other programs write between the readings: df's share before and after brackets ours, give or take.
    const double dfBefore = core::volumeUsedFraction(before->used, before->available);
    const double dfAfter = core::volumeUsedFraction(after->used, after->available);
    const double low = std::min(dfBefore, dfAfter) - 1e-3, high = std::max(dfBefore, dfAfter) + 1e-3;
    std::cout << "df -B1 " << before->target.toStdString() << ": used " << before->used << " avail " << before->available
              << " = " << dfBefore * 100 << " %; sampler " << capacity.used << " / " << capacity.free << " = "
              << sampler * 100 << " %; storage " << storage * 100 << " %; drives "
              << (drives ? *drives * 100 : -1) << " %\n";
    EXPECT_GE(sampler, low);
    EXPECT_LE(sampler, high);
    EXPECT_GE(storage, low);
    EXPECT_LE(storage, high);
    if (drives) {
        EXPECT_GE(*drives, low);
        EXPECT_LE(*drives, high);
    }
    // The used bytes are df's "Used" column, within what was written between the readings.
    const double slack = 64.0 * 1024 * 1024 + std::abs(double(after->used) - double(before->used));
    EXPECT_NEAR(double(capacity.used), double(before->used), slack);
}
