#pragma once

#include "platform/BlockStorage.h"

#include <QStringList>
#include <mutex>
#include <string>
#include <string_view>

namespace kestrova::platform::linux_ {

// Whole disks from /sys/block, counters from /proc/diskstats, volumes from /proc/self/mountinfo and
// statvfs, labels from /dev/disk/by-label; all read under a root directory so tests can use a tree.
class SysfsBlockStorage : public BlockStorage {
public:
    explicit SysfsBlockStorage(QString root = QStringLiteral("/"));

    std::vector<BlockDisk> disks() override;
    QHash<QString, BlockCounters> counters() override;
    std::vector<MountedVolume> volumes() override;
    QSet<QString> mountedDevices() override;
    std::optional<QString> systemName() override;
    std::unique_ptr<Watch> watchChanges(std::function<void()> onChange) override;

    struct MountEntry {
        quint32 major = 0;
        quint32 minor = 0;
        QString root;       // the directory of the filesystem mounted here ("/" unless a bind or subvolume)
        QString mountPoint; // decoded
        QString fsType;
        QString source;     // decoded
    };
    // One line of mountinfo; absent when it lacks a field.
    static std::optional<MountEntry> parseMountInfoLine(std::string_view line);
    // Undoes the kernel's octal escapes ("\040" is a space).
    static QString decodeMountText(std::string_view text);
    // One line of diskstats; absent when it is cut short or a field is not a number.
    static std::optional<std::pair<QString, BlockCounters>> parseDiskStatsLine(std::string_view line);

    // The kernel name of the whole disk a mounted source lives on; empty when none is found.
    QString wholeDiskOf(const MountEntry& entry) const;

protected:
    // Labels by the kernel name of the device that carries them.
    virtual QHash<QString, QString> labels(const QStringList& kernelNames);
    const QString& root() const { return root_; }

private:
    QString sysDirOf(const MountEntry& entry) const;
    bool isBlockSource(const MountEntry& entry) const;
    // The mount table's entries whose source lies under /dev.
    std::vector<MountEntry> deviceMounts();
    static std::optional<MountEntry> parseMountInfo(std::string_view line, bool devicesOnly);
    static std::optional<std::pair<std::string_view, BlockCounters>> parseDiskStatsFields(std::string_view line);

    QString root_;
    // The disk names behind the last diskstats layout, so a steady-state read needs no sysfs walk.
    std::mutex cacheMutex_;
    std::string statNames_;
    QSet<QString> diskNames_;
    bool haveDiskNames_ = false;
};

} // namespace kestrova::platform::linux_
