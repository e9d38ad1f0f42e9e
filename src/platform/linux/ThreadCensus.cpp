/*
 * Counts this process's threads that carry a given kernel name, by reading the comm file of each
 * task.
 */
#include "platform/ThreadCensus.h"

#include <QDir>
#include <QFile>

namespace kestrova::platform {

int ownThreadsNamed(const QByteArray& name) {
    return ownThreadsNamed(name, QStringLiteral("/proc"));
}

int ownThreadsNamed(const QByteArray& name, const QString& procRoot) {
    const QString tasks = procRoot + QStringLiteral("/self/task");
    int count = 0;
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + u'/' + tid + QStringLiteral("/comm"));
        // The trim drops comm's closing newline; a thread that exits before its file is opened is
        // not counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) ++count;
    }
    return count;
}

} // namespace kestrova::platform
