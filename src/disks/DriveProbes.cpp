/*
 * Reads disks, counters, volumes and mounts from the block storage and reshapes them into this
 * module's records. The functions keep no state between calls and work only on the storage passed
 * in, which lets DriveMonitor run them on its background thread. Identities, counters and volumes
 * are all keyed by the disk's name, and the monitor joins them on it.
 */
#include "disks/DriveProbes.h"

#include "platform/BlockStorage.h"

#include <algorithm>

namespace kestrova::disks {

QHash<QString, DriveIdentity> readDriveIdentities(platform::BlockStorage& storage) {
    QHash<QString, DriveIdentity> result;
    for (const platform::BlockDisk& d : storage.disks()) {
        if (d.name.isEmpty()) continue;
        QStringList parts;
        // Empty parts are skipped so no stray space appears: an empty vendor with product "Disk 2"
        // gives "Disk 2". With both empty the name stays empty, and Drive::displayName falls back
        // to the volumes.
        for (const QString& part : {d.vendor.trimmed(), d.product.trimmed()})
            if (!part.isEmpty()) parts.append(part);
        DriveIdentity id;
        id.bsdName = d.name;
        id.name = parts.join(QLatin1Char(' '));
        id.bus = driveBusFromInterconnect(d.interconnect);
        id.medium = driveMediumFromMediumType(d.mediumType);
        // An absent location counts as external, as does any text other than "Internal" in
        // whatever case.
        id.isInternal = d.interconnectLocation &&
                        d.interconnectLocation->compare(QLatin1String("Internal"), Qt::CaseInsensitive) == 0;
        id.isRemovable = d.removable;
        id.capacityBytes = d.sizeBytes;
        result.insert(id.bsdName, id);
    }
    return result;
}

QHash<QString, DriveCounters> readDriveCounters(platform::BlockStorage& storage) {
    QHash<QString, DriveCounters> result;
    const auto all = storage.counters();
    result.reserve(all.size());
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // The values below fill DriveCounters by position, so they must follow its field order;
        // two swapped counters would still compile.
        const platform::BlockCounters& c = it.value();
        // The kernel counts time spent, queue included: the nearest thing to a total time.
        result.insert(it.key(), {c.bytesRead, c.bytesWritten, c.readOperations, c.writeOperations, c.readNanos,
                                 c.writeNanos});
    }
    return result;
}

quint64 volumeFreeBytes(quint64 totalBytes, quint64 availableBytes, std::optional<quint64> importantCapacity) {
    if (!importantCapacity) return availableBytes;
    // With 100 total and 30 available, an important capacity of 50 gives 50, one of 20 gives 30,
    // and one of 120 is capped at 100.
    return std::min(std::max(*importantCapacity, availableBytes), totalBytes);
}

QString volumeDisplayName(const QString& mountPoint, const QString& label, const std::optional<QString>& systemName) {
    if (!label.isEmpty()) return label;
    if (mountPoint == QLatin1String("/"))
        return systemName && !systemName->isEmpty() ? *systemName : QStringLiteral("System");
    // "/mnt/data" becomes "data"; a text without a slash is returned whole.
    const qsizetype slash = mountPoint.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? mountPoint : mountPoint.mid(slash + 1);
}

bool volumeOrder(const DriveVolume& a, const DriveVolume& b) {
    const bool aRoot = a.mountPoint == QLatin1String("/"), bRoot = b.mountPoint == QLatin1String("/");
    if (aRoot != bRoot) return aRoot;
    // Equal sizes compare false both ways, so the stable sort keeps them in listing order.
    return a.totalBytes > b.totalBytes;
}

QHash<QString, QList<DriveVolume>> readDriveVolumes(platform::BlockStorage& storage) {
    QHash<QString, QList<DriveVolume>> result;
    const auto volumes = storage.volumes();
    // Leaves before asking for the system name, which serves only to title an unlabelled root
    // volume.
    if (volumes.empty()) return result;
    const std::optional<QString> systemName = storage.systemName();
    for (const platform::MountedVolume& v : volumes) {
        // Volumes gather under their whole disk, not their partition, since the monitor looks them
        // up by drive name. One without a whole disk has no drive to belong to.
        if (v.wholeDisk.isEmpty()) continue;
        // Linux has no space kept for important use, so the available figure stands.
        result[v.wholeDisk].append({volumeDisplayName(v.mountPoint, v.label, systemName), v.mountPoint, v.totalBytes,
                                    volumeFreeBytes(v.totalBytes, v.availableBytes, std::nullopt), v.usedBytes});
    }
    for (auto& list : result) std::stable_sort(list.begin(), list.end(), volumeOrder);
    return result;
}

QSet<QString> mountedDiskDevices(platform::BlockStorage& storage) { return storage.mountedDevices(); }

} // namespace kestrova::disks
