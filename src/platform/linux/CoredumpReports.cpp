#include "platform/linux/CoredumpReports.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace kestrova::platform {

CoredumpReports::CoredumpReports(QString root, QString programName, unsigned uid)
    : folder_(root + QStringLiteral("/var/lib/systemd/coredump")),
      // The kernel's comm is the executable name cut to 15 characters; the uid keeps other users' dumps out.
      prefix_(QStringLiteral("core.") + programName.left(15) + QStringLiteral(".%1.").arg(uid)) {}

QStringList CoredumpReports::list(const QDateTime& since) const {
    const QFileInfoList entries = QDir(folder_).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    QFileInfoList kept;
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(prefix_)) continue;
        const QDateTime changed = entry.lastModified();
        // A date that cannot be read counts as the distant past.
        if (changed.isValid() ? changed < since : since.isValid()) continue;
        kept << entry;
    }
    // Newest first by modification time: the boot id ahead of the time stamp makes name order meaningless.
    std::stable_sort(kept.begin(), kept.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo& entry : kept)
        paths << entry.absoluteFilePath();
    return paths;
}

std::shared_ptr<CrashReports> CrashReports::makeDefault() {
    return std::make_shared<CoredumpReports>(QString(), QStringLiteral("kestrova"), ::getuid());
}

} // namespace kestrova::platform
