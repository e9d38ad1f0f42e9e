/*
 * Turns a list of urls into paths cleared for the Trash, moves them one by one and words the
 * result. Judging ends for the whole list before the first move, and refusals and failed moves
 * share one count, so moved plus failed equals the number of urls given.
 */
#include "alerts/AdviceTrash.h"

#include "alerts/SafeToTrash.h"
#include "core/Log.h"
#include "core/TrashSafety.h"
#include "platform/Port.h"
#include "platform/Trash.h"
#include "platform/UserFolders.h"

#include <QDir>

namespace kestrova::alerts {

AdviceTrashCounts trashAdviceItems(const QList<QUrl>& urls) {
    // The guard and the roots are built once per call, so each url in the list is judged against
    // the same home and temporary folder.
    const core::TrashSafety safety =
        core::TrashSafety::current(platform::port<platform::UserFolders>().folders().home);
    const QStringList roots = advisorTrashRoots(safety, QDir::tempPath());

    QStringList accepted;
    AdviceTrashCounts counts;
    for (const QUrl& url : urls) {
        if (const auto path = adviceTrashPath(url, roots, safety)) accepted << *path;
        else ++counts.failed;
    }
    platform::Trash& trash = platform::port<platform::Trash>();
    // What the guard judged is what moves: a link goes to the Trash as the link.
    for (const QString& path : accepted) {
        if (const auto failure = trash.moveToTrash(path)) {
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
