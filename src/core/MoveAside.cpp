#include "core/MoveAside.h"

#include "core/DiagnosticsJournal.h"

#include <QFile>
#include <QFileInfo>

namespace kestrova::core {
namespace {

// A dangling link holds its name too.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString asideName(const QString& path, int index) {
    const QString first = path + QStringLiteral(".corrupt");
    return index == 0 ? first : first + QLatin1Char('.') + QString::number(index);
}

} // namespace

std::optional<QString> moveAside(const QString& path, const QString& category) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    for (int index = 0;; ++index) {
        const QString aside = asideName(path, index);
        if (taken(aside)) continue;
        // The rename refuses an existing target: a copy that appeared meanwhile is skipped, not replaced.
        if (file.rename(aside)) {
            writeJournal(static_cast<int>(JournalLevel::warning), category,
                         name + QStringLiteral(" could not be read; it was kept as ") +
                             QFileInfo(aside).fileName() + QStringLiteral(" and a new one starts empty."));
            return aside;
        }
        if (!taken(aside)) break;
    }
    writeJournal(static_cast<int>(JournalLevel::error), category,
                 name + QStringLiteral(" could not be read, nor moved aside: ") + file.errorString());
    return std::nullopt;
}

std::optional<QString> copyAside(const QString& path, const QString& category) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    for (int index = 0; index < 10000; ++index) {
        const QString aside = asideName(path, index);
        if (taken(aside)) continue;
        // The copy refuses an existing target, so an earlier copy is never replaced.
        if (file.copy(aside)) {
            writeJournal(static_cast<int>(JournalLevel::warning), category,
                         name + QStringLiteral(" was partly damaged; it was kept as ") + QFileInfo(aside).fileName() +
                             QStringLiteral(" and what could be read is used."));
            return aside;
        }
        if (!taken(aside)) break;
    }
    writeJournal(static_cast<int>(JournalLevel::error), category,
                 name + QStringLiteral(" was partly damaged, and no copy could be kept: ") + file.errorString());
    return std::nullopt;
}

} // namespace kestrova::core
