#include "platform/linux/LinuxCgroupMemory.h"

#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QStringList>

namespace kestrova::platform {
namespace {

using linux_::readTrimmedText;
using linux_::readUnsigned;

// v1 reports "no limit" as a page-rounded LONG_MAX; anything this large is no limit.
constexpr quint64 kUnlimited = quint64(1) << 62;

struct Group {
    QString mount;    // the controller's mount point
    QString path;     // the group's path below it
    QString limitFile, usageFile;
};

// Headroom of one group folder; nullopt when it has no limit or cannot be read.
std::optional<quint64> headroomAt(const QString& dir, const Group& g) {
    const auto limitText = readTrimmedText(dir + QLatin1Char('/') + g.limitFile);
    if (!limitText || *limitText == QLatin1String("max")) return std::nullopt;
    bool ok = false;
    const quint64 limit = limitText->toULongLong(&ok);
    if (!ok || limit >= kUnlimited) return std::nullopt;
    const auto usage = readUnsigned(dir + QLatin1Char('/') + g.usageFile);
    if (!usage) return std::nullopt;
    return limit > *usage ? limit - *usage : 0;
}

} // namespace

std::optional<quint64> LinuxCgroupMemory::headroomBytes() const {
    const auto self = readTrimmedText(root_ + QLatin1Char('/') + selfCgroup_);
    if (!self) return std::nullopt;

    std::optional<Group> group;
    for (const QString& line : self->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(':'));
        if (f.size() < 3) continue;
        const QString path = f.mid(2).join(QLatin1Char(':'));
        if (f[1].split(QLatin1Char(',')).contains(QLatin1String("memory"))) {
            group = Group{root_ + QStringLiteral("/sys/fs/cgroup/memory"), path,
                          QStringLiteral("memory.limit_in_bytes"), QStringLiteral("memory.usage_in_bytes")};
            break; // a v1 memory controller takes precedence over the unified hierarchy
        }
        if (f[0] == QLatin1String("0") && f[1].isEmpty()) {
            group = Group{root_ + QStringLiteral("/sys/fs/cgroup"), path, QStringLiteral("memory.max"),
                          QStringLiteral("memory.current")};
        }
    }
    if (!group) return std::nullopt;

    // Walk from the group up to the mount point; in a container the group's own path is often not
    // visible and only the namespace root is mounted, which the walk reaches last.
    std::optional<quint64> smallest;
    QString path = QDir::cleanPath(QLatin1Char('/') + group->path);
    while (true) {
        const QString dir = path == QLatin1String("/") ? group->mount : group->mount + path;
        if (auto h = headroomAt(dir, *group); h && (!smallest || *h < *smallest)) smallest = h;
        if (path == QLatin1String("/")) break;
        path = QDir::cleanPath(path + QStringLiteral("/.."));
    }
    return smallest;
}

std::shared_ptr<CgroupMemory> CgroupMemory::makeDefault() { return std::make_shared<LinuxCgroupMemory>(); }

} // namespace kestrova::platform
