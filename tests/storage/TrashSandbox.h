#pragma once

// A home of its own for the tests that move things to a trash: it lives under the build folder (GIO
// refuses tmpfs, which /tmp is on some machines), and HOME and XDG_DATA_HOME point into it before GIO
// first reads them (GIO keeps the first value for the life of the process).

#include "core/CacheItemVerdict.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdlib>

namespace kestrova::test {

inline QString trashSandboxHome() {
    static const QString home = [] {
        const QString base = QStringLiteral(KESTROVA_SANDBOX_ROOT);
        QDir().mkpath(base);
        static QTemporaryDir dir(base + QStringLiteral("/trash-XXXXXX"));
        const QString h = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/home");
        QDir().mkpath(h + QStringLiteral("/.local/share"));
        ::setenv("HOME", QFile::encodeName(h).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(h + QStringLiteral("/.local/share")).constData(), 1);
        // A checkout under /tmp puts this home inside a temporary root, where every item would grade as
        // scratch space: keep only the roots that do not hold it.
        QStringList roots;
        for (const QString& r : core::temporaryRoots())
            if (!(h.toLower() + QLatin1Char('/')).startsWith(r)) roots << r;
        core::setTemporaryRoots(roots);
        return h;
    }();
    return home;
}

// A fresh folder inside the sandbox home for one test.
inline QString trashSandboxFolder(const QString& name) {
    const QString folder = trashSandboxHome() + QLatin1Char('/') + name + QLatin1Char('-') +
                           QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(folder);
    return folder;
}

} // namespace kestrova::test
