/*
 * Keeps a damaged state file under a free ".corrupt" name, by renaming it or by writing the bytes
 * already read to a new file. Both ways walk the same numbered names, skip those in use and let
 * the file system refuse one that was taken after the check. Each ends with one journal entry, a
 * warning with the new name or an error with the cause, and returns nullopt on failure.
 */
#include "core/MoveAside.h"

#include "core/DiagnosticsJournal.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace kestrova::core {
namespace {

// A dangling link holds its name too.
bool taken(const QString& path) {
    // exists() follows links and is false when the target is gone, hence the second test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString asideName(const QString& path, int index) {
    const QString first = path + QStringLiteral(".corrupt");
    return index == 0 ? first : first + QLatin1Char('.') + QString::number(index);
}

constexpr int maxAsideNames = 10000;

void journal(JournalLevel level, const QString& category, const QString& text) {
    writeJournal(static_cast<int>(level), category, text);
}

} // namespace

std::optional<QString> moveAside(const QString& path, const QString& category, const QString& reason) {
    const QString name = QFileInfo(path).fileName();
    int error = 0;
    for (int index = 0; index < maxAsideNames; ++index) {
        const QString aside = asideName(path, index);
        if (taken(aside)) continue;
        // The rename refuses an existing target: a copy that appeared meanwhile is skipped, not replaced.
        error = platform::renameWithoutReplacing(path, aside);
        if (error == 0) {
            journal(JournalLevel::warning, category,
                    name + QStringLiteral(" could not be read (") + reason +
                        QStringLiteral("); it was kept as ") + QFileInfo(aside).fileName() +
                        QStringLiteral(" and a new one starts empty."));
            return aside;
        }
        // EEXIST means the name was taken after the check, so the next one is tried; any other
        // error ends the search at once.
        if (error != EEXIST) break;
    }
    journal(JournalLevel::error, category,
            name + QStringLiteral(" could not be read (") + reason + QStringLiteral("), nor moved aside: ") +
                QString::fromLocal8Bit(std::strerror(error)));
    return std::nullopt;
}

std::optional<QString> copyAside(const QString& path, const QByteArray& bytes, const QString& category,
                                 const QString& reason) {
    const QString name = QFileInfo(path).fileName();
    QString failure;
    for (int index = 0; index < maxAsideNames; ++index) {
        const QString aside = asideName(path, index);
        if (taken(aside)) continue;
        // A new file only, so an earlier copy is never replaced.
        QFile copy(aside);
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = copy.write(bytes) == bytes.size() && copy.flush();
            // Taken before close(), which resets the error text.
            failure = copy.errorString();
            copy.close();
            if (written) {
                journal(JournalLevel::warning, category,
                        name + QStringLiteral(" was partly damaged (") + reason +
                            QStringLiteral("); it was kept as ") + QFileInfo(aside).fileName() +
                            QStringLiteral(" and what could be read is used."));
                return aside;
            }
            // A short or unflushed copy is deleted rather than left under a name that promises the
            // whole file, and the search ends.
            copy.remove();
            break;
        }
        failure = copy.errorString();
        // If the name is still free, the open failed for another reason, such as a folder that
        // cannot be written, and the search stops.
        if (!taken(aside)) break;
    }
    journal(JournalLevel::error, category,
            name + QStringLiteral(" was partly damaged (") + reason +
                QStringLiteral("), and no copy could be kept: ") + failure);
    return std::nullopt;
}

} // namespace kestrova::core
