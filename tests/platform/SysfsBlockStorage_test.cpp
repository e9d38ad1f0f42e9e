/*
 * Checks the block storage readers for disks, counters, volumes, labels and change notices against
 * three kinds of source. The fixture tests point a reader at a directory tree and pin exact
 * values, including the order in which disks and volumes come back. The udisks2 test adds a fake
 * service on a session bus, so labels come from the bus while the mounts still come from the
 * fixture tree. The live tests read the running machine and compare with lsblk, findmnt and the
 * kernel's stat files, so they need those tools and expect no fixed values.
 */
#include "platform/linux/SysfsBlockStorage.h"
#include "platform/linux/UDisksBlockStorage.h"

#include "QtPrinters.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace kestrova::platform;
using namespace kestrova::platform::linux_;

namespace {

// Both paths are handed to a reader's constructor as the root of its tree. KESTROVA_FIXTURES has
// to expand to a string literal, because it is joined to the suffix by literal concatenation.
const QString kHost = QStringLiteral(KESTROVA_FIXTURES "/block-host");
const QString kLayout = QStringLiteral(KESTROVA_FIXTURES "/block-layout");

// Keeps the reader's order, so a test that compares this list without sorting it also pins that
// order.
QStringList namesOf(const std::vector<BlockDisk>& disks) {
    QStringList names;
    for (const auto& d : disks) names << d.name;
    return names;
}

// A name that is not found gives a default BlockDisk, static so that the returned reference stays
// valid; the checks that follow then fail on values instead of crashing. A found disk is a
// reference into the vector, which must outlive it.
const BlockDisk& diskNamed(const std::vector<BlockDisk>& disks, const char* name) {
    static const BlockDisk none;
    const auto it = std::find_if(disks.begin(), disks.end(), [&](const BlockDisk& d) { return d.name == name; });
    return it == disks.end() ? none : *it;
}

// A program that is missing, takes over ten seconds or exits with an error gives a null document.
// The callers turn that into a test failure with their isObject() assertion.
QJsonDocument runJson(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// stat follows symbolic links, so a /dev/mapper link counts as the device it leads to. Sources
// that are no path, such as "tmpfs", fail in stat and give false.
bool isBlockDevice(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 && S_ISBLK(st.st_mode);
}

} // namespace

TEST(SysfsBlockStorage, ThisMachinesVirtioDiskIsADriveAndZramAndIdleLoopsAreNot) {
    SysfsBlockStorage storage(kHost);
    const auto disks = storage.disks();
    // Has to be an assertion that stops the test: front() below is undefined on an empty vector.
    ASSERT_EQ(namesOf(disks), QStringList{"vda"});
    const BlockDisk& vda = disks.front();
    // virtio names a bus id where others name a maker.
    EXPECT_EQ(vda.vendor, "");
    EXPECT_EQ(vda.product, "");
    EXPECT_EQ(vda.interconnect, std::nullopt);
    // The location is known even where the interconnect is not, so the two fields are independent
    // of each other.
    EXPECT_EQ(vda.interconnectLocation, QString("Internal"));
    // The kernel says rotational for virtio, which says nothing of the medium.
    EXPECT_TRUE(vda.rotational);
    EXPECT_EQ(vda.mediumType, std::nullopt);
    // 256 GiB, that is 536870912 sectors of 512 bytes.
    EXPECT_EQ(vda.sizeBytes, 274877906944u);

    const auto counters = storage.counters();
    ASSERT_EQ(counters.keys(), QStringList{"vda"});
    const BlockCounters& c = counters["vda"];
    // The kernel counts sectors of 512 bytes and times in milliseconds, while BlockCounters holds
    // bytes and nanoseconds. 23324482 sectors become 11942134784 bytes, and 661758 ms become
    // 661758000000 ns.
    EXPECT_EQ(c.readOperations, 591572u);
    EXPECT_EQ(c.bytesRead, 23324482ull * 512);
    EXPECT_EQ(c.readNanos, 661758ull * 1'000'000);
    EXPECT_EQ(c.writeOperations, 373235u);
    EXPECT_EQ(c.bytesWritten, 433101448ull * 512);
    EXPECT_EQ(c.writeNanos, 5145378ull * 1'000'000);

    const auto volumes = storage.volumes();
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mountPoint, "/");
    EXPECT_EQ(volumes[0].device, "/dev/vda");
    EXPECT_EQ(volumes[0].wholeDisk, "vda");
    EXPECT_EQ(volumes[0].label, "");
    EXPECT_GT(volumes[0].totalBytes, 0u);
    // Mounted devices are given as device paths, unlike wholeDisk, which is a bare kernel name.
    EXPECT_EQ(storage.mountedDevices(), QSet<QString>{"/dev/vda"});
    EXPECT_EQ(storage.systemName(), QString("Debian GNU/Linux"));
}

TEST(SysfsBlockStorage, NvmeUsbSataAndADiskImage) {
    SysfsBlockStorage storage(kLayout);
    const auto disks = storage.disks();
    // dm, md, zram and the idle loop are no drives.
    EXPECT_EQ(namesOf(disks), (QStringList{"loop3", "nvme0n1", "sda", "sdb"}));

    const BlockDisk& nvme = diskNamed(disks, "nvme0n1");
    EXPECT_EQ(nvme.interconnect, QString("PCI-Express"));
    EXPECT_EQ(nvme.interconnectLocation, QString("Internal"));
    EXPECT_EQ(nvme.mediumType, QString("Solid State"));
    // Text is passed on as read, with its padding and closing newline. Whoever displays or
    // compares it has to trim it first.
    EXPECT_EQ(nvme.product, "Samsung SSD 980 PRO 1TB                 \n");
    EXPECT_EQ(nvme.sizeBytes, 1953525168ull * 512);

    const BlockDisk& usb = diskNamed(disks, "sdb");
    EXPECT_EQ(usb.interconnect, QString("USB"));
    EXPECT_EQ(usb.interconnectLocation, QString("External"));
    EXPECT_TRUE(usb.removable);
    // A USB bridge's rotation claim is not believed.
    EXPECT_EQ(usb.mediumType, std::nullopt);
    EXPECT_EQ(usb.vendor, "SanDisk \n");

    // "ATA" is the transport, not the maker; a missing removable file reads as fixed.
    const BlockDisk& sata = diskNamed(disks, "sda");
    EXPECT_EQ(sata.vendor, "");
    EXPECT_EQ(sata.interconnect, QString("SATA"));
    // For SATA the rotational flag is believed, unlike for the USB stick above and the virtio disk
    // in the other tree.
    EXPECT_EQ(sata.mediumType, QString("Rotational"));
    EXPECT_FALSE(sata.removable);
    EXPECT_EQ(sata.interconnectLocation, QString("Internal"));

    // A loop device with an image behind it is listed as a disk, while an idle one is dropped.
    // 2048000 sectors make 1048576000 bytes.
    const BlockDisk& image = diskNamed(disks, "loop3");
    EXPECT_EQ(image.interconnect, QString("Virtual Interface"));
    EXPECT_EQ(image.sizeBytes, 2048000ull * 512);
}

TEST(SysfsBlockStorage, CountersOfWholeDisksOnlyAndBadLinesLeftOut) {
    SysfsBlockStorage storage(kLayout);
    auto keys = storage.counters().keys();
    // Sorted so that the comparison does not depend on the order in which the container hands out
    // its keys.
    keys.sort();
    // Partitions, device-mapper and zram are no drives; sda's line is cut short.
    EXPECT_EQ(keys, (QStringList{"loop3", "nvme0n1", "sdb"}));

    struct Case {
        const char* line;
        bool ok;
    };
    // After major, minor and name a line needs at least eight counters: the first case has exactly
    // eight and passes, the second has seven and fails. One bad counter rejects the whole line, be
    // it a letter, a negative number or a value beyond 64 bits such as the twenty nines.
    const Case cases[] = {
        {"   8       0 sda 1 2 3 4 5 6 7 8", true},
        {"   8       0 sda 1 2 3 4 5 6 7", false},
        {"   8       0 sda 1 2 x 4 5 6 7 8 9", false},
        {"   8       0 sda 1 2 3 4 5 6 7 -8", false},
        {"   8       0 sda 1 2 99999999999999999999 4 5 6 7 8", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SysfsBlockStorage::parseDiskStatsLine(c.line).has_value(), c.ok) << c.line;
    // Counts too large for bytes or nanoseconds stay at the largest value instead of wrapping.
    const auto huge = SysfsBlockStorage::parseDiskStatsLine("8 0 sda 1 0 18446744073709551615 18446744073709551615 1 0 1 1");
    ASSERT_TRUE(huge);
    // The third and fourth counters hold the largest 64-bit value, which is still a valid number,
    // so the line is accepted. Only the scaling overflows: times 512 it would wrap to 2^64 - 512,
    // a plausible but wrong count.
    EXPECT_EQ(huge->second.bytesRead, ~quint64(0));
    EXPECT_EQ(huge->second.readNanos, ~quint64(0));
}

TEST(SysfsBlockStorage, VolumesThroughPartitionsLuksAndLabels) {
    SysfsBlockStorage storage(kLayout);
    const auto volumes = storage.volumes();
    // The three lists are filled in step, so the same position in each belongs to the same volume.
    QStringList points, disks, labels;
    for (const auto& v : volumes) {
        points << v.mountPoint;
        disks << v.wholeDisk;
        labels << v.label;
    }
    // The bind mount of a vfat folder is left out, the btrfs subvolume kept; tmpfs, NFS, a vanished
    // device and a cut line are no volumes; "/dev/root" is found by its numbers.
    EXPECT_EQ(points, (QStringList{"/", "/boot/efi", "/home", "/media/me/USB STICK", "/mnt/image", "/mnt/loopy",
                                   "/recovery"}));
    // LUKS on the NVMe's second partition; the dm stack that loops leads nowhere.
    EXPECT_EQ(disks, (QStringList{"nvme0n1", "nvme0n1", "nvme0n1", "sdb", "loop3", "", "nvme0n1"}));
    // "/boot/efi" and "/recovery" both read "EFI": the label is found for the second too, although
    // its source is the name "/dev/root".
    EXPECT_EQ(labels, (QStringList{"", "EFI", "", "USB STICK", "", "", "EFI"}));

    // Names stay as the mount table spells them, "/dev/root" included, and a device is listed even
    // when no whole disk was found for it. Being a set, it has six entries for the seven volumes.
    EXPECT_EQ(storage.mountedDevices(), (QSet<QString>{"/dev/mapper/cryptroot", "/dev/nvme0n1p1", "/dev/sdb1",
                                                       "/dev/loop3", "/dev/dm-1", "/dev/root"}));
    EXPECT_EQ(storage.systemName(), QString("Fedora Linux"));
}

TEST(SysfsBlockStorage, MountInfoLinesAndEscapes) {
    // The optional fields before the lone "-" vary in number, here two, so type and source have to
    // be located from that separator and not by a fixed position. The escapes are octal: 040 is a
    // space, 011 a tab and 134 a backslash.
    const auto e = SysfsBlockStorage::parseMountInfoLine(
        "36 35 98:0 /my\\040dir /mnt/a\\040b\\011c\\134d rw,noatime master:1 shared:2 - ext3 /dev/my\\040disk rw");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->major, 98u);
    EXPECT_EQ(e->root, "/my dir");
    EXPECT_EQ(e->mountPoint, "/mnt/a b\tc\\d");
    EXPECT_EQ(e->fsType, "ext3");
    EXPECT_EQ(e->source, "/dev/my disk");
    // Escapes cut short or not octal stay as they are.
    EXPECT_EQ(SysfsBlockStorage::decodeMountText("/a\\04"), "/a\\04");
    // 9 is no octal digit, and the last backslash has nothing after it to decode.
    EXPECT_EQ(SysfsBlockStorage::decodeMountText("/a\\9zz\\"), "/a\\9zz\\");
    // The three refused lines lack, in turn, the "-" separator, the source after the type, and the
    // colon in the device number.
    EXPECT_FALSE(SysfsBlockStorage::parseMountInfoLine("31 21 0:51 / /mnt/cut"));
    EXPECT_FALSE(SysfsBlockStorage::parseMountInfoLine("31 21 0:51 / /mnt/cut rw - ext4"));
    EXPECT_FALSE(SysfsBlockStorage::parseMountInfoLine("31 21 051 / /mnt/x rw - ext4 /dev/sda1 rw"));
}

TEST(SysfsBlockStorage, MissingTreeGivesEmptyResults) {
    SysfsBlockStorage storage(kestrova::test::tempRoot() + "/no-such-root");
    EXPECT_TRUE(storage.disks().empty());
    EXPECT_TRUE(storage.counters().isEmpty());
    EXPECT_TRUE(storage.volumes().empty());
    EXPECT_TRUE(storage.mountedDevices().isEmpty());
    EXPECT_FALSE(storage.systemName());
    // A null handle says that nothing is being watched, so callers have to allow for it.
    EXPECT_EQ(storage.watchChanges([] {}), nullptr);
}

TEST(UDisksBlockStorage, ObjectPathsEscapeLikeUdisks) {
    EXPECT_EQ(UDisksBlockStorage::objectPath("sdb1"), "/org/freedesktop/UDisks2/block_devices/sdb1");
    // D-Bus path elements may hold only letters, digits and underscores, so the hyphen turns into
    // "_" and its hex code 2d.
    EXPECT_EQ(UDisksBlockStorage::objectPath("dm-0"), "/org/freedesktop/UDisks2/block_devices/dm_2d0");
}

namespace {

// udisks2's block interface, as much of it as the reader asks.
class FakeUDisksBlock : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Block")
    Q_PROPERTY(QString IdLabel READ idLabel)
public:
    explicit FakeUDisksBlock(QString label) : label_(std::move(label)) {}
    // Qt D-Bus calls this getter when a peer asks for the IdLabel property, provided the object
    // was registered with ExportAllProperties.
    QString idLabel() const { return label_; }

private:
    QString label_;
};

// Runs f on another thread while this one handles events. Called directly here, a blocking bus
// request would wait for an answer that this same thread has to give. Callables may capture locals
// by reference, since the function returns only after f has finished; get() also rethrows what f
// threw.
template <class F> auto offMainThread(F f) {
    auto result = std::async(std::launch::async, std::move(f));
    // The fake answers on this thread, so it keeps turning while the reader waits.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

TEST(UDisksBlockStorage, LabelsAndRenamesFromAFakeService) {
    // The fake has a connection of its own, apart from the sessionBus() one given to the reader,
    // so the two talk over the bus like separate programs.
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-udisks");
    ASSERT_TRUE(service.isConnected()) << "needs a session bus (dbus-run-session)";
    ASSERT_TRUE(service.registerService("org.freedesktop.UDisks2"));
    FakeUDisksBlock usb("Renamed Stick"), root("");
    // Only sdb1 and dm-0 get an object. The volumes that read "EFI" from the plain tree therefore
    // come back with an empty label below.
    ASSERT_TRUE(service.registerObject(UDisksBlockStorage::objectPath("sdb1"), &usb, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(service.registerObject(UDisksBlockStorage::objectPath("dm-0"), &root, QDBusConnection::ExportAllProperties));

    UDisksBlockStorage storage(QDBusConnection::sessionBus(), kLayout);
    const auto volumes = offMainThread([&] { return storage.volumes(); });
    QStringList labels;
    for (const auto& v : volumes) labels << v.label;
    // udisks2 is asked where it runs; it knows no label for the EFI partition here.
    EXPECT_EQ(labels, (QStringList{"", "", "", "Renamed Stick", "", "", ""}));

    int changes = 0;
    auto watch = storage.watchChanges([&] { ++changes; });
    ASSERT_TRUE(watch);
    auto signal = [&](const char* interface, const char* property) {
        QDBusMessage m = QDBusMessage::createSignal(UDisksBlockStorage::objectPath("sdb1"),
                                                    "org.freedesktop.DBus.Properties", "PropertiesChanged");
        // The arguments follow the standard PropertiesChanged layout: interface name, map of
        // changed properties, list of invalidated ones.
        m << QString(interface) << QVariantMap{{property, QVariant::fromValue(QDBusVariant(QString("x")))}}
          << QStringList();
        service.send(m);
    };
    // Two signals are sent but one change is expected: a new IdLabel on the Block interface
    // counts, a MountPoints change on Filesystem does not.
    signal("org.freedesktop.UDisks2.Filesystem", "MountPoints");
    signal("org.freedesktop.UDisks2.Block", "IdLabel");
    // Delivery is asynchronous, so events are handled until a change is counted, for about a
    // second at most (200 rounds of 5 ms).
    for (int i = 0; i < 200 && changes == 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(changes, 1);

    service.unregisterObject(UDisksBlockStorage::objectPath("sdb1"));
    service.unregisterObject(UDisksBlockStorage::objectPath("dm-0"));
    service.unregisterService("org.freedesktop.UDisks2");
    QDBusConnection::disconnectFromBus("fake-udisks");
    // Gone from the bus: the sysfs labels again.
    const auto after = offMainThread([&] { return storage.volumes(); });
    // Guards the index below; position 3 is the stick at "/media/me/USB STICK". The reader is the
    // same object as before, so the fallback has to work after the service was already in use.
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after[3].label, "USB STICK");
}

TEST(SysfsBlockStorageLive, DisksAgreeWithLsblk) {
    const QJsonDocument doc =
        runJson("lsblk", {"-b", "-J", "-d", "-o", "NAME,SIZE,RM,ROTA,TRAN,TYPE"});
    ASSERT_TRUE(doc.isObject());
    SysfsBlockStorage storage;
    const auto disks = storage.disks();
    QStringList want;
    for (const QJsonValue& v : doc["blockdevices"].toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o["name"].toString(), type = o["type"].toString();
        if (type != "disk" && type != "loop") continue;
        // lsblk lists compressed swap and RAM disks as disks; they are no drives here.
        if (name.startsWith("zram") || name.startsWith("ram") || name.startsWith("nbd")) continue;
        // A loop device of size 0 has no image behind it and is not expected among the disks.
        if (type == "loop" && o["size"].toVariant().toULongLong() == 0) continue;
        want << name;
        const BlockDisk& d = diskNamed(disks, name.toUtf8().constData());
        SCOPED_TRACE(name.toStdString());
        // Stops here if the disk was not found, since diskNamed would then have given an empty one
        // and each check below would fail for that one reason.
        ASSERT_EQ(d.name, name);
        EXPECT_EQ(d.sizeBytes, o["size"].toVariant().toULongLong());
        EXPECT_EQ(d.removable, o["rm"].toBool());
        EXPECT_EQ(d.rotational, o["rota"].toBool());
        const QString tran = o["tran"].toString();
        // Only transports in this table are checked. A disk for which lsblk names none gives an
        // empty string, which matches no entry, so its interconnect is left unchecked.
        const std::pair<const char*, const char*> buses[] = {{"usb", "USB"},   {"nvme", "PCI-Express"},
                                                             {"sata", "SATA"}, {"ata", "SATA"},
                                                             {"sas", "SAS"},   {"mmc", "Secure Digital"},
                                                             {"ieee1394", "FireWire"}};
        for (const auto& [t, text] : buses)
            if (tran == t) {
                EXPECT_EQ(d.interconnect, QString(text));
            }
    }
    want.sort();
    // Both lists are sorted, as lsblk's order need not be the reader's. This comparison also
    // catches disks that the reader lists and lsblk does not.
    QStringList got = namesOf(disks);
    got.sort();
    EXPECT_EQ(got, want);
}

TEST(SysfsBlockStorageLive, VolumesAgreeWithFindmnt) {
    // "-l" asks for a flat list; in the default tree form, nested mounts would sit inside their
    // parents and the loop below would miss them.
    const QJsonDocument doc =
        runJson("findmnt", {"-b", "-J", "-l", "-o", "TARGET,SOURCE,FSTYPE,FSROOT,SIZE,AVAIL"});
    ASSERT_TRUE(doc.isObject());
    QHash<QString, QJsonObject> want;
    for (const QJsonValue& v : doc["filesystems"].toArray()) {
        const QJsonObject o = v.toObject();
        QString source = o["source"].toString();
        // Without a bracket indexOf gives -1, and left(-1) returns the whole string, so plain
        // sources pass unchanged.
        source = source.left(source.indexOf('['));  // findmnt shows a bind's folder as "/dev/x[/folder]"
        if (!isBlockDevice(source)) continue;
        // A root other than "/" marks a bind mount of a folder, which is no volume of its own. On
        // btrfs it is also how a mounted subvolume looks, so those are kept.
        if (o["fsroot"].toString() != "/" && o["fstype"].toString() != "btrfs") continue;
        // Keyed by mount point: if two file systems are stacked on one target, the later entry
        // replaces the earlier.
        want.insert(o["target"].toString(), o);
    }
    SysfsBlockStorage storage;
    const auto volumes = storage.volumes();
    QStringList got;
    for (const auto& v : volumes) {
        got << v.mountPoint;
        // An unexpected volume is skipped only for the detail checks; the comparison of the full
        // lists at the end still reports it.
        if (!want.contains(v.mountPoint)) continue;
        SCOPED_TRACE(v.mountPoint.toStdString());
        const QJsonObject o = want[v.mountPoint];
        EXPECT_EQ(v.totalBytes, o["size"].toVariant().toULongLong());
        const double avail = o["avail"].toVariant().toDouble();
        // Free space can change between the two readings, so 1 % is allowed, and at least one byte
        // when avail is 0. The total size is compared exactly.
        EXPECT_NEAR(static_cast<double>(v.availableBytes), avail, std::max(avail * 0.01, 1.0));
        EXPECT_FALSE(v.wholeDisk.isEmpty());
    }
    got.sort();
    QStringList keys = want.keys();
    keys.sort();
    EXPECT_EQ(got, keys);
}

TEST(SysfsBlockStorageLive, CountersAgreeWithEachDisksStatFile) {
    SysfsBlockStorage storage;
    // simplified() removes the padding between columns, so split gives clean fields. The file has
    // no device numbers or name in front, so field 0 is already the first counter. A file that
    // cannot be opened gives an empty list, which the size assertions below catch.
    auto statOf = [](const QString& name) {
        QFile f("/sys/block/" + name + "/stat");
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).simplified().split(' ') : QStringList();
    };
    QHash<QString, QStringList> before;
    // The order matters: first the stat files, then the reader's counters, then the stat files
    // again, so that the reader's values are enclosed by the two readings.
    for (const BlockDisk& d : storage.disks()) before.insert(d.name, statOf(d.name));
    const auto counters = storage.counters();
    ASSERT_EQ(counters.size(), before.size());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QStringList after = statOf(it.key());
        // Field 7 is the highest one used below, so eight fields must be present.
        ASSERT_GE(it->size(), 8);
        ASSERT_GE(after.size(), 8);
        const BlockCounters& c = counters[it.key()];
        // The counters only grow, so ours lie between a reading before and one after.
        auto between = [&](quint64 ours, int field, quint64 scale) {
            EXPECT_GE(ours, (*it)[field].toULongLong() * scale);
            EXPECT_LE(ours, after[field].toULongLong() * scale);
        };
        // Fields 1 and 5 count merged requests and are passed over. With 1000 sectors read before
        // and 1008 after, bytesRead has to lie between 512000 and 516096.
        between(c.readOperations, 0, 1);
        between(c.bytesRead, 2, 512);
        between(c.readNanos, 3, 1'000'000);
        between(c.writeOperations, 4, 1);
        between(c.bytesWritten, 6, 512);
        between(c.writeNanos, 7, 1'000'000);
    }
}

#include "SysfsBlockStorage_test.moc"
