/*
 * Builds the list of disks, their I/O counters and the mounted volumes from sysfs, procfs and
 * udev's links, with each path put under `root_`. Disks come from /sys/block; counters() keeps
 * their names in a cache guarded by `cacheMutex_` and uses it to filter /proc/diskstats. Volumes
 * start from the mount table: each entry is resolved to its sysfs directory, followed down to the
 * disk beneath, then joined with its label and statvfs figures. Sources that cannot be read mostly
 * shrink the result instead of raising an error.
 */
#include "platform/linux/SysfsBlockStorage.h"

#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kestrova::platform::linux_ {
namespace {

constexpr quint64 kMax = std::numeric_limits<quint64>::max();
// A slaves/ chain deeper than this (or one that loops) leads to no disk.
constexpr int kMaxStackDepth = 8;

// Saturates at kMax instead of wrapping, so a huge value never shows up as a small one. With b =
// 512 the limit is 2^55 - 1, and a = 2^55 already gives kMax. Testing b first keeps the division
// away from zero.
quint64 times(quint64 a, quint64 b) {
    return (b != 0 && a > kMax / b) ? kMax : a * b;
}

// Checks each character before parsing, so an empty field, "-1" or "12x" is absent rather than
// partly read.
std::optional<quint64> wholeNumber(std::string_view field) {
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return parseUnsigned(field);
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

// Kernel names of devices that are no drive: compressed swap, RAM disks, device-mapper, md, network.
bool isStackedOrVirtualName(const QString& name) {
    // Loop devices are not in this list because disks() judges them itself, by their backing file.
    static const char* const prefixes[] = {"zram", "ram", "dm-", "md", "nbd"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* p) { return name.startsWith(QLatin1String(p)); });
}

// Where the disk hangs in the device tree, told by its sysfs path.
std::optional<QString> interconnectOf(const QString& name, const QString& devicePath) {
    const QString p = devicePath.toLower();
    // The first match wins, so the order matters: the outer connection is tested before the
    // protocol behind it. An NVMe drive whose path contains "thunderbolt" is reported as
    // Thunderbolt, not PCI-Express.
    if (p.contains(QLatin1String("/usb"))) return QStringLiteral("USB");
    if (p.contains(QLatin1String("thunderbolt"))) return QStringLiteral("Thunderbolt");
    if (name.startsWith(QLatin1String("nvme")) || p.contains(QLatin1String("/nvme"))) return QStringLiteral("PCI-Express");
    if (p.contains(QLatin1String("/ata"))) return QStringLiteral("SATA");
    if (p.contains(QLatin1String("/end_device-"))) return QStringLiteral("SAS");
    if (p.contains(QLatin1String("/mmc"))) return QStringLiteral("Secure Digital");
    if (p.contains(QLatin1String("ieee1394")) || p.contains(QLatin1String("firewire"))) return QStringLiteral("FireWire");
    return std::nullopt;
}

// udev's names in /dev/disk/by-label escape unsafe bytes as \xHH.
QString decodeUdevName(const QString& name) {
    QByteArray in = name.toUtf8(), out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // "My\x20Disk" becomes "My Disk": the two hex digits give one byte, and i skips the rest
        // of the escape. The bound makes sure both digits exist; anything malformed is copied as
        // it stands. Bytes are gathered first and decoded as UTF-8 at the end, because one
        // character may span several escapes, as in "\xc3\xa9".
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int v = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(v));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// Owns the descriptor it is given and calls back until it is destroyed. The notifier works through
// the event loop of the thread that created it, so the callback runs there. The Exception type is
// Qt's name for the POLLPRI condition.
class MountTableWatch final : public BlockStorage::Watch {
public:
    MountTableWatch(int fd, std::function<void()> onChange) : fd_(fd), notifier_(fd, QSocketNotifier::Exception) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [cb = std::move(onChange)] { cb(); });
    }
    ~MountTableWatch() override {
        // The notifier member is destroyed only after this body has run, so it must be switched
        // off before the close; otherwise it would go on watching a closed number, which another
        // open could reuse.
        notifier_.setEnabled(false);
        ::close(fd_);
    }

private:
    int fd_;
    QSocketNotifier notifier_;
};

} // namespace

// Leaves `root_` either empty or without a trailing slash, so that paths can be joined by
// appending "/sys/…". "/data/tree//" becomes "/data/tree" and "/" becomes empty, which disks()
// also takes to mean that there is no prefix to strip.
SysfsBlockStorage::SysfsBlockStorage(QString root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.endsWith(QLatin1Char('/'))) root_.chop(1);
    if (root_ == QLatin1String("/")) root_.clear();
}

// Returns the disks in name order. counters() calls this while it holds `cacheMutex_`, so nothing
// in here may take that lock.
std::vector<BlockDisk> SysfsBlockStorage::disks() {
    std::vector<BlockDisk> result;
    const QString base = root_ + QStringLiteral("/sys/block");
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (isStackedOrVirtualName(name)) continue;
        const QString dir = base + QLatin1Char('/') + name;
        // Entries in /sys/block are links into the device tree, and only the resolved path shows
        // the bus. It is empty when the device went away after the listing.
        QString devicePath = QFileInfo(dir).canonicalFilePath();
        if (devicePath.isEmpty()) continue;
        // The tests on devicePath expect paths that begin with /sys, so the prefix of another root
        // is cut off.
        if (!root_.isEmpty() && devicePath.startsWith(root_)) devicePath = devicePath.mid(root_.size());

        BlockDisk d;
        d.name = name;
        // sysfs gives the size in 512-byte sectors whatever the disk's own block size: 2097152
        // sectors are 1 GiB. An unreadable size counts as 0.
        d.sizeBytes = times(readUnsigned(dir + QStringLiteral("/size")).value_or(0), 512);
        d.removable = readUnsigned(dir + QStringLiteral("/removable")).value_or(0) == 1;
        d.rotational = readUnsigned(dir + QStringLiteral("/queue/rotational")).value_or(0) == 1;

        // This branch must come before the check for /sys/devices/virtual/, where loop devices
        // live too; after it, disk images would be dropped with the other virtual devices.
        if (name.startsWith(QLatin1String("loop"))) {
            // A loop is a disk image while a file backs it; an idle loop is nothing.
            if (!exists(dir + QStringLiteral("/loop/backing_file")) || d.sizeBytes == 0) continue;
            d.interconnect = QStringLiteral("Virtual Interface");
            result.push_back(d);
            continue;
        }
        if (devicePath.startsWith(QLatin1String("/sys/devices/virtual/"))) continue;

        const QString vendor = readText(dir + QStringLiteral("/device/vendor")).value_or(QString());
        // "ATA" names the transport, and "0x…" a bus id (virtio), neither of them the maker.
        const QString v = vendor.trimmed();
        if (v != QLatin1String("ATA") && !v.startsWith(QLatin1String("0x"))) d.vendor = vendor;
        d.product = readText(dir + QStringLiteral("/device/model")).value_or(QString());

        d.interconnect = interconnectOf(name, devicePath);
        // An unknown bus becomes an empty string, which matches none of the names below, so such a
        // disk is external only if it is marked removable.
        const QString bus = d.interconnect.value_or(QString());
        bool external = d.removable || bus == QLatin1String("USB") || bus == QLatin1String("FireWire") ||
                        bus == QLatin1String("Thunderbolt");
        // Soldered eMMC says "MMC"; cards in a slot say "SD".
        if (bus == QLatin1String("Secure Digital"))
            external = external || readText(dir + QStringLiteral("/device/type")).value_or(QString()).trimmed() !=
                                       QLatin1String("MMC");
        d.interconnectLocation = external ? QStringLiteral("External") : QStringLiteral("Internal");
        // USB bridges often claim rotation for flash, so only disk buses are believed on that point.
        if (!d.rotational) d.mediumType = QStringLiteral("Solid State");
        else if (bus == QLatin1String("SATA") || bus == QLatin1String("SAS")) d.mediumType = QStringLiteral("Rotational");
        // A disk that reports rotation on a bus other than SATA or SAS is listed with its medium
        // type unset.
        result.push_back(d);
    }
    return result;
}

// The name in the result is a view into `line`, so the line's buffer must outlive it. "8 0 sda 100
// 0 2048 50 10 0 512 20" gives 1048576 bytes read, 262144 written, 100 reads, 10 writes, and 50
// and 20 ms as nanoseconds.
std::optional<std::pair<std::string_view, BlockCounters>> SysfsBlockStorage::parseDiskStatsFields(std::string_view line) {
    std::string_view f[11];
    int n = 0;
    forEachField(line, [&](std::string_view field) {
        f[n++] = field;
        // Returning false ends the walk after the eleventh field, which keeps n within the array
        // and ignores the further columns newer kernels add.
        return n < 11;
    });
    if (n < 11) return std::nullopt;
    quint64 v[11] = {};
    // The counters start at index 3, after major, minor and name. One field that is not a number
    // rejects the whole line, so a damaged line never yields half-valid counters.
    for (int i = 3; i < 11; ++i) {
        const auto x = wholeNumber(f[i]);
        if (!x) return std::nullopt;
        v[i] = *x;
    }
    // Sectors are always 512 bytes here, whatever the disk's own block size; times are milliseconds.
    BlockCounters c{times(v[5], 512), times(v[9], 512), v[3], v[7], times(v[6], 1'000'000), times(v[10], 1'000'000)};
    return std::pair{f[2], c};
}

// Copies the name into a QString, so unlike the result of parseDiskStatsFields() this one may
// outlive the line.
std::optional<std::pair<QString, BlockCounters>> SysfsBlockStorage::parseDiskStatsLine(std::string_view line) {
    const auto fields = parseDiskStatsFields(line);
    if (!fields) return std::nullopt;
    return std::pair{QString::fromUtf8(fields->first.data(), static_cast<qsizetype>(fields->first.size())),
                     fields->second};
}

QHash<QString, BlockCounters> SysfsBlockStorage::counters() {
    // `lines` holds views into this buffer, so it must stay unchanged until the result is built.
    std::string buf;
    if (!readInto(joinRoot(root_, "/proc/diskstats").c_str(), buf)) return {};
    // The names in table order, to tell when devices came or went.
    std::string names;
    std::vector<std::pair<std::string_view, BlockCounters>> lines;
    std::string_view text(buf);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (auto parsed = parseDiskStatsFields(line)) {
            // Partitions are recorded as well, and the space keeps neighbouring names apart, so
            // the string changes when a device appears, leaves or moves in the table.
            names.append(parsed->first).push_back(' ');
            lines.push_back(*parsed);
        }
    }
    QSet<QString> diskNames;
    {
        std::lock_guard lock(cacheMutex_);
        // Listing the disks costs several sysfs reads per device, so it is repeated only when the
        // table's names differ from those of the last listing. The flag forces the first listing
        // even if the table held no usable line.
        if (!haveDiskNames_ || names != statNames_) {
            diskNames_.clear();
            for (const BlockDisk& d : disks()) diskNames_.insert(d.name);
            statNames_ = names;
            haveDiskNames_ = true;
        }
        // A copy taken under the lock lets the filtering below run without it, even if another
        // call replaces the cache meanwhile.
        diskNames = diskNames_;
    }
    QHash<QString, BlockCounters> result;
    for (const auto& [name, counters] : lines) {
        const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        // The table lists partitions and stacked devices beside the disks. Keeping only disk names
        // prevents the same transfer from being counted for both "sda" and "sda1".
        if (diskNames.contains(key)) result.insert(key, counters);
    }
    return result;
}

QString SysfsBlockStorage::decodeMountText(std::string_view text) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        const auto octal = [](char c) { return c >= '0' && c <= '7'; };
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) && octal(text[i + 3])) {
            // The three octal digits carry 3 bits each: "\040" is (0 << 6) | (4 << 3) | 0 = 32, a
            // space. The kernel writes blanks this way because they separate the fields of the
            // table.
            out.append(static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.append(text[i]);
    }
    return QString::fromUtf8(out);
}

std::optional<SysfsBlockStorage::MountEntry> SysfsBlockStorage::parseMountInfoLine(std::string_view line) {
    return parseMountInfo(line, false);
}

// In "36 35 8:1 / /home rw shared:1 - ext4 /dev/sda1 rw" the dash is field 7, so the type is field
// 8 and the source field 9. With `devicesOnly`, a line whose source is not under /dev/ is absent,
// just like a damaged one.
std::optional<SysfsBlockStorage::MountEntry> SysfsBlockStorage::parseMountInfo(std::string_view line, bool devicesOnly) {
    std::string_view f[64];
    size_t n = 0;
    bool overflow = false;
    forEachField(line, [&](std::string_view field) {
        // A line with more fields than the array holds is rejected as a whole, since its dash
        // might lie beyond what was kept.
        if (n == std::size(f)) {
            overflow = true;
            return false;
        }
        f[n++] = field;
        return true;
    });
    // id parent major:minor root mount-point options [optional…] - fstype source super-options
    if (overflow || n < 9) return std::nullopt;
    // The number of optional fields varies and may be zero, so the dash is searched for from the
    // first place it can stand.
    size_t dash = 6;
    while (dash < n && f[dash] != "-") ++dash;
    // Without a dash the search stops at n and the difference is 0, so this also rejects lines
    // that have none.
    if (n - dash < 3) return std::nullopt;
    // Most of the table is proc, sysfs, cgroups and tmpfs: no need to decode those.
    if (devicesOnly && f[dash + 2].substr(0, 5) != "/dev/") return std::nullopt;
    MountEntry e;
    const std::string_view mm = f[2];
    const size_t colon = mm.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // A number that cannot be read becomes 0, and sysDirOf() does not use a major of 0.
    e.major = static_cast<quint32>(wholeNumber(mm.substr(0, colon)).value_or(0));
    e.minor = static_cast<quint32>(wholeNumber(mm.substr(colon + 1)).value_or(0));
    e.root = decodeMountText(f[3]);
    e.mountPoint = decodeMountText(f[4]);
    e.fsType = decodeMountText(f[dash + 1]);
    e.source = decodeMountText(f[dash + 2]);
    return e;
}

std::vector<SysfsBlockStorage::MountEntry> SysfsBlockStorage::deviceMounts() {
    std::vector<MountEntry> entries;
    std::string buf;
    if (!readInto(joinRoot(root_, "/proc/self/mountinfo").c_str(), buf)) return entries;
    std::string_view text(buf);
    while (!text.empty()) {
        // For a last line without a newline, end is npos: substr() then takes all that is left,
        // and the loop stops after it.
        const size_t end = text.find('\n');
        if (auto e = parseMountInfo(text.substr(0, end), true)) entries.push_back(std::move(*e));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return entries;
}

// Finds the sysfs directory of the mounted device, trying the device node's own numbers, then the
// name its path resolves to, then the numbers in the mount table. The result is a resolved path,
// or empty when no such directory exists.
QString SysfsBlockStorage::sysDirOf(const MountEntry& entry) const {
    if (!entry.source.startsWith(QLatin1String("/dev/"))) return {};
    const QString node = root_ + entry.source;
    struct stat st {};
    QString dir;
    if (::stat(node.toLocal8Bit().constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
        // st_rdev holds the numbers of the device the node stands for; st_dev would name the
        // filesystem the node lies on.
        dir = root_ + QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    } else if (const QString target = QFileInfo(node).canonicalFilePath(); !target.isEmpty()) {
        // Reached when the source exists but is no block node, such as a plain file under another
        // root. The resolved file name then serves as the kernel name.
        dir = root_ + QStringLiteral("/sys/class/block/") + QFileInfo(target).fileName();
    } else if (entry.major != 0) {
        // A source without a node of its own ("/dev/root"): the numbers the table gives. btrfs gives an
        // anonymous 0:N there, so they are only the last resort.
        dir = root_ + QStringLiteral("/sys/dev/block/%1:%2").arg(entry.major).arg(entry.minor);
    }
    return dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
}

bool SysfsBlockStorage::isBlockSource(const MountEntry& entry) const {
    if (!entry.source.startsWith(QLatin1String("/dev/"))) return false;
    struct stat st {};
    if (::stat((root_ + entry.source).toLocal8Bit().constData(), &st) == 0 && S_ISBLK(st.st_mode)) return true;
    // A source such as "/dev/root" may have no node and still be a block device, so one known to
    // sysfs is accepted too.
    return !sysDirOf(entry).isEmpty();
}

// Walks from the mounted device down to a disk. For dm-0 on sda2, the slave link leads to
// …/sda/sda2, its "partition" file sends the walk up to …/sda, and the empty slaves/ there ends it
// with "sda". A broken link or a chain that is too deep gives an empty name.
QString SysfsBlockStorage::wholeDiskOf(const MountEntry& entry) const {
    QString dir = sysDirOf(entry);
    for (int depth = 0; !dir.isEmpty() && depth <= kMaxStackDepth; ++depth) {
        // A partition's directory lies inside its disk's directory, so the parent is the disk.
        // This comes before reading slaves/, which then describes the disk itself.
        if (exists(dir + QStringLiteral("/partition"))) dir = QFileInfo(dir).path();
        const QStringList slaves =
            QDir(dir + QStringLiteral("/slaves")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // LUKS, LVM and md sit on other block devices; the first one beneath leads to the disk.
        if (slaves.isEmpty()) return QFileInfo(dir).fileName();
        dir = QFileInfo(dir + QStringLiteral("/slaves/") + slaves.constFirst()).canonicalFilePath();
    }
    return {};
}

QHash<QString, QString> SysfsBlockStorage::labels(const QStringList&) {
    QHash<QString, QString> result;
    const QString base = root_ + QStringLiteral("/dev/disk/by-label");
    for (const QFileInfo& link : QDir(base).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = link.canonicalFilePath();
        // Keyed by the kernel name the link leads to, such as "sda1", which is what volumes()
        // looks up.
        if (!target.isEmpty()) result.insert(QFileInfo(target).fileName(), decodeUdevName(link.fileName()));
    }
    return result;
}

std::vector<MountedVolume> SysfsBlockStorage::volumes() {
    // Entries are collected first so that the label links are read once for all of them, and not
    // at all when there are none.
    struct Pending {
        MountEntry entry;
        QString kernelName;
        QString wholeDisk;
    };
    std::vector<Pending> pending;
    QStringList kernelNames;
    for (MountEntry& e : deviceMounts()) {
        // A bind mount shows a folder of a filesystem listed already; btrfs subvolumes are volumes.
        if (e.root != QLatin1String("/") && e.fsType != QLatin1String("btrfs")) continue;
        const QString dir = sysDirOf(e);
        if (dir.isEmpty()) continue;
        const QString kernelName = QFileInfo(dir).fileName();
        kernelNames.append(kernelName);
        pending.push_back({std::move(e), kernelName, {}});
        // The entry has been moved into `pending`, so it must be read from there; `e` no longer
        // holds its text.
        pending.back().wholeDisk = wholeDiskOf(pending.back().entry);
    }
    const QHash<QString, QString> names = pending.empty() ? QHash<QString, QString>() : labels(kernelNames);
    std::vector<MountedVolume> result;
    for (const Pending& p : pending) {
        struct statvfs sv {};
        // A filesystem unmounted since the table was read has no figures: leave it out.
        if (::statvfs((root_ + p.entry.mountPoint).toLocal8Bit().constData(), &sv) != 0) continue;
        // f_bsize is the preferred I/O size; the block counts are in f_frsize units.
        const quint64 unit = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
        // The comparison keeps the unsigned subtraction from wrapping if the free count exceeds
        // the total. Available space excludes the blocks reserved for root, so used and available
        // may add up to less than the total.
        result.push_back({p.entry.source, p.entry.mountPoint, p.wholeDisk, names.value(p.kernelName),
                          times(sv.f_blocks, unit), times(sv.f_bavail, unit),
                          times(sv.f_blocks > sv.f_bfree ? sv.f_blocks - sv.f_bfree : 0, unit)});
    }
    return result;
}

// Unlike volumes(), this keeps bind mounts, so a device visible only through one still counts as
// mounted. The set merges a source mounted in several places.
QSet<QString> SysfsBlockStorage::mountedDevices() {
    QSet<QString> result;
    for (const MountEntry& e : deviceMounts())
        if (isBlockSource(e)) result.insert(e.source);
    return result;
}

std::optional<QString> SysfsBlockStorage::systemName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        const auto text = readText(root_ + QLatin1String(file));
        if (!text) continue;
        for (const QString& line : text->split(QLatin1Char('\n'))) {
            // Matching from the start of the line keeps "PRETTY_NAME=" from being taken for
            // "NAME=".
            if (!line.startsWith(QLatin1String("NAME="))) continue;
            QString value = line.mid(5).trimmed();
            // The size check stops a lone quote from serving as both the opening and the closing
            // one.
            if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty()) return value;
        }
        // The first file that can be read decides; the second is tried only when the first cannot
        // be read, not when it lacks a name.
        return std::nullopt;
    }
    return std::nullopt;
}

std::unique_ptr<BlockStorage::Watch> SysfsBlockStorage::watchChanges(std::function<void()> onChange) {
    // The mount table signals POLLPRI on every mount and unmount in this process's namespace.
    const int fd = ::open(joinRoot(root_, "/proc/self/mountinfo").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The watch takes over the descriptor and closes it, so the caller must keep the returned
    // object for as long as it wants calls.
    return std::make_unique<MountTableWatch>(fd, std::move(onChange));
}

} // namespace kestrova::platform::linux_
