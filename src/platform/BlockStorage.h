#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::platform {

// One whole disk, described in the words the drive records classify: an interconnect text
// ("PCI-Express", "USB", "SATA", "Virtual Interface" …), where it sits ("Internal"/"External") and
// a medium text ("Solid State"/"Rotational"), each absent when the kernel does not say.
struct BlockDisk {
    QString name;     // kernel name: sda, nvme0n1, vda, loop3
    QString vendor;   // as read: may carry padding, empty when unknown
    QString product;
    std::optional<QString> interconnect;
    std::optional<QString> interconnectLocation;
    std::optional<QString> mediumType;
    bool removable = false;
    bool rotational = false; // the kernel's own flag (lsblk's ROTA), which the medium text is judged from
    quint64 sizeBytes = 0;
    bool operator==(const BlockDisk&) const = default;
};

// Cumulative counters of one disk since it appeared; latencies are the kernel's time spent, in ns.
struct BlockCounters {
    quint64 bytesRead = 0;
    quint64 bytesWritten = 0;
    quint64 readOperations = 0;
    quint64 writeOperations = 0;
    quint64 readNanos = 0;
    quint64 writeNanos = 0;
    bool operator==(const BlockCounters&) const = default;
};

// One mounted filesystem that lives on a block device.
struct MountedVolume {
    QString device;     // the mount table's source, such as /dev/nvme0n1p2
    QString mountPoint; // decoded
    QString wholeDisk;  // kernel name of the disk under it (through partitions, LUKS, LVM, md)
    QString label;      // the filesystem label; empty when it has none
    quint64 totalBytes = 0;
    quint64 availableBytes = 0; // space an unprivileged user may fill
    // Blocks in use (size − free); the filesystem's reserve for root is neither used nor available.
    std::optional<quint64> usedBytes;
    bool operator==(const MountedVolume&) const = default;
};

class BlockStorage {
public:
    virtual ~BlockStorage() = default;

    // Whole disks, attached disk images included; virtual block devices (zram, device-mapper, md, …)
    // and idle loops are left out.
    virtual std::vector<BlockDisk> disks() = 0;
    // Counters of the disks that disks() lists, by kernel name.
    virtual QHash<QString, BlockCounters> counters() = 0;
    // Mounted block-device filesystems in mount-table order, bind mounts of the same filesystem once.
    virtual std::vector<MountedVolume> volumes() = 0;
    // The block-device sources of the mount table.
    virtual QSet<QString> mountedDevices() = 0;
    // The system's own name, for an unnamed root filesystem; absent when unknown.
    virtual std::optional<QString> systemName() = 0;

    // Calls onChange on the calling thread's event loop whenever a filesystem is mounted, unmounted
    // or renamed, until the returned watch is destroyed. Absent when nothing can be watched.
    class Watch {
    public:
        virtual ~Watch() = default;
    };
    virtual std::unique_ptr<Watch> watchChanges(std::function<void()> onChange) = 0;

    static std::shared_ptr<BlockStorage> makeDefault();
};

// Mount points of the system's own plumbing (boot, snaps, container stores): the path itself or any
// path inside one of them.
const QStringList& systemMountRoots();
bool isSystemMountPoint(const QString& mountPoint);

} // namespace kestrova::platform
