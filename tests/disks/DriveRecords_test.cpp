/*
 * Checks the value types and pure functions behind the drive list, with records built by hand and
 * no storage or clock involved. The first tests cover how a drive is titled, described and
 * compared, and how reported text becomes a bus or medium. The rest follow the numbers: two
 * counter readings become rates, and TransferTracker turns a run of rates into transfers. The
 * tracker keeps state between updates, so the order of the calls in its tests is part of what they
 * check.
 */
#include "disks/Drive.h"
#include "disks/DriveProbes.h"
#include "disks/TransferTracker.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kestrova::disks;

namespace {

DriveVolume vol(const char* name, const char* mountPoint, quint64 total = 0) { return {name, mountPoint, total, 0, {}}; }

// Counts from a fixed UTC moment, so equal arguments give equal times in whatever zone the test
// runs.
QDateTime at(double seconds) {
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addMSecs(static_cast<qint64>(seconds * 1000));
}

DriveRates rate(double read, double write = 0) { return {read, write, 0, 0}; }

} // namespace

// The order is the drive's own name, then the root volume wherever it stands in the list, then the
// first volume, and last bsdName.
TEST(Drive, DisplayNameTakesTheFirstNonEmptySource) {
    struct Case {
        QString name;
        QList<DriveVolume> volumes;
        QString want;
    };
    const Case cases[] = {
        {"Samsung SSD 980", {vol("Data", "/data")}, "Samsung SSD 980"},
        {"", {}, "nvme0n1"},
        {"", {vol("Data", "/data"), vol("Debian", "/")}, "Debian"},
        {"", {vol("Data", "/data"), vol("Media", "/media")}, "Data"},
        // Only emptiness counts: a name of one space stays the title.
        {" ", {vol("Debian", "/")}, " "},
    };
    for (const Case& c : cases) {
        Drive d;
        d.bsdName = "nvme0n1";
        d.name = c.name;
        d.volumes = c.volumes;
        EXPECT_EQ(d.displayName(), c.want) << c.want.toStdString();
    }
}

// An unknown medium is left out of the line, whereas an unknown bus is still written as "Unknown".
TEST(Drive, SubtitleJoinsPlaceMediumAndBus) {
    struct Case {
        bool internal;
        DriveMedium medium;
        DriveBus bus;
        const char* want;
    };
    const Case cases[] = {
        {true, DriveMedium::solidState, DriveBus::appleFabric, "Internal · SSD · Apple Fabric"},
        {false, DriveMedium::unknown, DriveBus::usb, "External · USB"},
        {false, DriveMedium::rotational, DriveBus::sata, "External · HDD · SATA"},
        {false, DriveMedium::unknown, DriveBus::unknown, "External · Unknown"},
        {true, DriveMedium::solidState, DriveBus::sd, "Internal · SSD · SD Card"},
    };
    for (const Case& c : cases) {
        Drive d;
        d.isInternal = c.internal;
        d.medium = c.medium;
        d.bus = c.bus;
        EXPECT_EQ(d.subtitle(), QString::fromUtf8(c.want));
    }
}

// A system root covers itself and what lies below it, so /boot takes /boot/efi along.
// /var/lib/docker is set apart while /var stays primary, and both groups keep the order of the
// list.
TEST(Drive, VolumeGroupsSetTheSystemMountsApart) {
    Drive d;
    d.volumes = {vol("Debian", "/"),         vol("boot", "/boot"),        vol("efi", "/boot/efi"),
                 vol("bootstrap", "/bootstrap"), vol("docker", "/var/lib/docker"), vol("snap", "/snap/core/1"),
                 vol("var", "/var"),          vol("efi2", "/efi")};
    const auto g = d.volumeGroups();
    QStringList primary, system;
    for (const auto& v : g.primary) primary << v.mountPoint;
    for (const auto& v : g.system) system << v.mountPoint;
    // A path that merely begins with a system root's letters ("/bootstrap") is the user's.
    EXPECT_EQ(primary, (QStringList{"/", "/bootstrap", "/var"}));
    EXPECT_EQ(system, (QStringList{"/boot", "/boot/efi", "/var/lib/docker", "/snap/core/1", "/efi"}));

    Drive onlySystem;
    onlySystem.volumes = {vol("boot", "/boot")};
    // A drive with nothing but system mounts keeps an empty primary group; none of them is moved
    // over to fill it.
    EXPECT_TRUE(onlySystem.volumeGroups().primary.isEmpty());
    EXPECT_EQ(onlySystem.volumeGroups().system.size(), 1);
}

TEST(Drive, EqualityCoversHistories) {
    Drive a;
    a.readHistory = {1, 2, 3};
    Drive b = a;
    EXPECT_EQ(a, b);
    b.readHistory[1] = 2.5;
    EXPECT_NE(a, b);
    b = a;
    b.lastTransfer = DriveTransfer{at(0), at(6), 1, 2, 3, 4};
    EXPECT_NE(a, b);
}

TEST(DriveBus, StoredFormsAndLabels) {
    for (DriveBus b : allDriveBuses()) EXPECT_EQ(driveBusFromString(toString(b)), b);
    EXPECT_EQ(toString(DriveBus::virtual_), "virtual");
    EXPECT_EQ(driveBusLabel(DriveBus::virtual_), "Disk Image");
    EXPECT_EQ(driveBusLabel(DriveBus::sd), "SD Card");
    // Parsing takes the stored form only. "PCIe" is what the subtitle shows, and it is refused,
    // just like "SSD" for the medium below.
    EXPECT_FALSE(driveBusFromString("PCIe"));
    EXPECT_FALSE(driveBusFromString(""));
    EXPECT_EQ(driveMediumFromString("solidState"), DriveMedium::solidState);
    EXPECT_FALSE(driveMediumFromString("SSD"));
}

// Some texts name two buses, so the order of the checks decides: "Thunderbolt over PCIe" has to
// meet PCI before Thunderbolt, and "SAS over ATA" has to meet ATA before SAS.
TEST(DriveBus, InterconnectTableInOrder) {
    struct Case {
        std::optional<QString> text;
        DriveBus want;
    };
    const Case cases[] = {
        {"Apple Fabric", DriveBus::appleFabric}, {"PCI-Express", DriveBus::pcie},
        {"Thunderbolt over PCIe", DriveBus::pcie}, {"Thunderbolt", DriveBus::thunderbolt},
        {"USB", DriveBus::usb},                  {"SATA", DriveBus::sata},
        {"ATA", DriveBus::sata},                 {"SAS over ATA", DriveBus::sata},
        {"SAS", DriveBus::sas},                  {"FireWire", DriveBus::fireWire},
        {"Secure Digital", DriveBus::sd},        {"Virtual Interface", DriveBus::virtual_},
        {std::nullopt, DriveBus::unknown},       {"SCSI", DriveBus::unknown},
        {"", DriveBus::unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(driveBusFromInterconnect(c.text), c.want) << c.text.value_or("none").toStdString();

    EXPECT_EQ(driveMediumFromMediumType(QString("Solid State")), DriveMedium::solidState);
    EXPECT_EQ(driveMediumFromMediumType(QString("Rotational")), DriveMedium::rotational);
    EXPECT_EQ(driveMediumFromMediumType(QString("Unknown")), DriveMedium::unknown);
    EXPECT_EQ(driveMediumFromMediumType(std::nullopt), DriveMedium::unknown);
}

TEST(DriveRates, BetweenTwoReadings) {
    const DriveCounters before{1'000, 5'000, 10, 20, 100'000'000, 300'000'000};
    DriveCounters after = before;
    after.bytesRead += 20'000'000;
    after.readOperations += 100;
    after.readLatencyNanos += 500'000'000;
    // The write latency sum moved without a new operation: no mean.
    after.writeLatencyNanos += 7'000'000;
    const DriveRates r = DriveRates::between(before, after, 2.0);
    EXPECT_DOUBLE_EQ(r.readBytesPerSecond, 10'000'000);
    EXPECT_DOUBLE_EQ(r.writeBytesPerSecond, 0);
    EXPECT_DOUBLE_EQ(r.averageReadLatencyMillis, 5);
    EXPECT_DOUBLE_EQ(r.averageWriteLatencyMillis, 0);

    // A zero, negative or NaN interval cannot be divided by sensibly, so the result is all zeros,
    // not infinity or a negative rate.
    EXPECT_EQ(DriveRates::between(before, after, 0), DriveRates{});
    EXPECT_EQ(DriveRates::between(before, after, -1), DriveRates{});
    EXPECT_EQ(DriveRates::between(before, after, std::nan("")), DriveRates{});
    // Counters that went backwards (a re-attached disk) measure nothing for one sample.
    const DriveRates back = DriveRates::between(after, before, 2.0);
    EXPECT_EQ(back, DriveRates{});
    // A latency sum that shrank while operations grew is no mean either.
    DriveCounters shrunk = after;
    shrunk.readOperations += 5;
    // Five more operations would allow a mean, but the difference of the sums is below zero, so
    // the guard has to look at both.
    shrunk.readLatencyNanos = 0;
    EXPECT_DOUBLE_EQ(DriveRates::between(after, shrunk, 1).averageReadLatencyMillis, 0);
}

// The busy sample carries 2 s at 10'000'000 and 2'000'000 B/s, hence 20'000'000 and 4'000'000
// bytes and a peak of both rates added. The 1'000 B/s sample counts as quiet, and its 2'000 bytes
// are not in the total. The third quiet sample in a row closes the transfer, and 6 s is the
// distance from its start to that sample.
TEST(TransferTracker, OneBusySampleThenThreeQuiet) {
    TransferTracker t;
    t.update(rate(10'000'000, 2'000'000), 2, at(0));
    ASSERT_TRUE(t.current);
    EXPECT_EQ(t.current->startedAt, at(0));
    t.update(rate(0), 2, at(2));
    t.update(rate(1'000), 2, at(4));
    EXPECT_TRUE(t.current);
    EXPECT_EQ(t.quietSamples, 2);
    t.update(rate(0), 2, at(6));
    EXPECT_FALSE(t.current);
    EXPECT_EQ(t.quietSamples, 0);
    ASSERT_TRUE(t.last);
    EXPECT_EQ(t.last->endedAt, at(6));
    EXPECT_DOUBLE_EQ(t.last->seconds, 6);
    EXPECT_EQ(t.last->bytesRead, 20'000'000u);
    EXPECT_EQ(t.last->bytesWritten, 4'000'000u);
    EXPECT_DOUBLE_EQ(t.last->peakBytesPerSecond, 12'000'000);
}

TEST(TransferTracker, ThresholdAndIdleQuiet) {
    TransferTracker t;
    // One byte per second short of 8 MiB/s opens nothing, and neither does NaN. Quiet samples are
    // not counted while idle, so the tracker still equals a new one.
    t.update(rate(8'388'607), 1, at(0));
    t.update(rate(std::nan("")), 1, at(1));
    EXPECT_EQ(t, TransferTracker{});
    // Neither direction reaches 8 MiB/s alone; their sum, 9 MiB/s or 9'437'184, does. The slower
    // sample after it leaves that peak in place.
    t.update(rate(5 * 1048576.0, 4 * 1048576.0), 1, at(2));
    ASSERT_TRUE(t.current);
    EXPECT_GE(t.current->peakBytesPerSecond, TransferTracker::busyThreshold);
    t.update(rate(8'388'608), 1, at(3));
    EXPECT_DOUBLE_EQ(t.current->peakBytesPerSecond, 9'437'184);
}

TEST(TransferTracker, BurstsSplitByTwoOrThreeQuietSamples) {
    TransferTracker joined;
    // Two quiet samples do not end a transfer. The second burst resets the quiet count, and the
    // pause belongs to the 4 s.
    for (double r : {9e6, 0.0, 0.0, 9e6}) joined.update(rate(r), 1, at(0));
    ASSERT_TRUE(joined.current);
    EXPECT_FALSE(joined.last);
    EXPECT_DOUBLE_EQ(joined.current->seconds, 4);
    EXPECT_EQ(joined.quietSamples, 0);

    TransferTracker split;
    double s = 0;
    // The quiet samples at 1, 2 and 3 s close the first transfer, so the burst at 4 s opens a new
    // one.
    for (double r : {9e6, 0.0, 0.0, 0.0, 2e7}) split.update(rate(r), 1, at(s++));
    ASSERT_TRUE(split.current && split.last);
    EXPECT_EQ(split.last->startedAt, at(0));
    EXPECT_EQ(split.current->startedAt, at(4));
    // The first stays last until the second ends.
    for (double r : {0.0, 0.0}) split.update(rate(r), 1, at(s++));
    EXPECT_EQ(split.last->startedAt, at(0));
    split.update(rate(0), 1, at(s++));
    EXPECT_EQ(split.last->startedAt, at(4));
    EXPECT_FALSE(split.current);
}

TEST(TransferTracker, ByteCountsNeverWrapOrGoNegative) {
    TransferTracker t;
    // The read figure is far beyond 64 bits and stops at the maximum; the negative write rate adds
    // 0 bytes.
    t.update(rate(1e30, -5e7), 1, at(0));
    ASSERT_TRUE(t.current);
    EXPECT_EQ(t.current->bytesRead, std::numeric_limits<quint64>::max());
    EXPECT_EQ(t.current->bytesWritten, 0u);
    // 1e19 bytes would fit in a quint64 by themselves, but added to a full total they would wrap
    // round to a smaller number.
    t.update(rate(1e19), 1, at(1));
    EXPECT_EQ(t.current->bytesRead, std::numeric_limits<quint64>::max());
    t.update(rate(std::numeric_limits<double>::infinity()), 1, at(2));
    EXPECT_EQ(t.current->bytesRead, std::numeric_limits<quint64>::max());
}

TEST(DriveProbes, VolumeFiguresNamesAndOrder) {
    // The optional third figure is capped by the first, 150 to 100, and cannot pull the result
    // below the second, so 10 gives 40. Without it the second is returned as it is, even above the
    // first.
    EXPECT_EQ(volumeFreeBytes(100, 40, 150), 100u);
    EXPECT_EQ(volumeFreeBytes(100, 140, std::nullopt), 140u);
    EXPECT_EQ(volumeFreeBytes(100, 40, 10), 40u);
    EXPECT_EQ(volumeFreeBytes(100, 40, 60), 60u);

    // A label wins. Without one, the root volume takes the system name or else "System", and other
    // volumes take the last part of their mount point.
    EXPECT_EQ(volumeDisplayName("/", "", QString("Debian GNU/Linux")), "Debian GNU/Linux");
    EXPECT_EQ(volumeDisplayName("/", "", std::nullopt), "System");
    EXPECT_EQ(volumeDisplayName("/", "rootfs", std::nullopt), "rootfs");
    EXPECT_EQ(volumeDisplayName("/media/me/Backup", "", QString("Debian")), "Backup");

    // The root volume comes first although it is the smallest; the others go by falling size, and
    // the two of 500 come out in their listed order.
    QList<DriveVolume> list{vol("a", "/data", 500), vol("b", "/", 100), vol("c", "/x", 500), vol("d", "/y", 700)};
    std::stable_sort(list.begin(), list.end(), volumeOrder);
    QStringList order;
    for (const auto& v : list) order << v.name;
    EXPECT_EQ(order, (QStringList{"b", "d", "a", "c"}));
}
