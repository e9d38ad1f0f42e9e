#include "alerts/AdviceTrash.h"

#include "alerts/SafeToTrash.h"
#include "core/Log.h"
#include "core/PathCanonical.h"
#include "core/TrashSafety.h"
#include "platform/AppPaths.h"
#include "platform/Port.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>

namespace kestrova::alerts {

AdviceTrashCounts trashAdviceItems(const QList<QUrl>& urls) {
    const QString home = QDir::homePath();
    const QStringList roots = advisorTrashRoots(home, QDir::tempPath());
    // The program's own folder: the one its executable was started from.
    const QString executable = platform::port<platform::AppPaths>().executablePath();
    const std::optional<QString> own =
        executable.isEmpty() ? std::nullopt : std::optional<QString>(QFileInfo(executable).absolutePath());
    const core::TrashSafety safety = core::TrashSafety::current(home);

    QList<QUrl> accepted;
    AdviceTrashCounts counts;
    for (const QUrl& url : urls) {
        if (isSafeToTrash(url, home, roots, own) && safety.allows(core::canonicalPath(url)))
            accepted << url;
        else
            ++counts.failed;
    }
    platform::Trash& trash = platform::port<platform::Trash>();
    for (const QUrl& url : accepted) {
        // The item itself moves: a link goes to the Trash as the link.
        if (const auto failure = trash.moveToTrash(QDir::cleanPath(url.toLocalFile()))) {
            core::logAdvisorTrashFailed(*failure);
            ++counts.failed;
        } else {
            ++counts.moved;
        }
    }
    return counts;
}

QString trashOutcomeMessage(const AdviceTrashCounts& c) {
    if (c.failed == 0)
        return QStringLiteral("Moved ") + QString::number(c.moved) + QStringLiteral(" item") +
               (c.moved == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to the Trash.");
    return QStringLiteral("Moved ") + QString::number(c.moved) + QStringLiteral("; ") + QString::number(c.failed) +
           QStringLiteral(" couldn't be moved.");
}

} // namespace kestrova::alerts
