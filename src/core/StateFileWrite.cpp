/*
 * Replaces a file's contents in one step: the bytes go to a QSaveFile, are flushed and synced
 * through its descriptor, and only then does commit rename the copy over the target. Both
 * functions return an error text on failure and nullopt on success.
 */
#include "core/StateFileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kestrova::core {

std::optional<QString> flushToDisk(QFileDevice& file) {
    if (!file.flush()) return file.errorString();
    const int fd = file.handle();
    if (fd < 0) return std::nullopt;
    int rc = 0;
    // A signal can interrupt the sync, so EINTR repeats it rather than counting as a failure.
    do rc = ::fdatasync(fd);
    while (rc != 0 && errno == EINTR);
    // A file system that cannot sync (a pipe, some special mounts) still took the bytes.
    if (rc != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

std::optional<QString> writeStateFile(const QString& path, const QByteArray& bytes,
                                      const std::function<void()>& beforeReplace) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return QStringLiteral("the folder could not be created");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (auto error = flushToDisk(file)) {
        // Cancelling keeps the unsynced copy from ever being renamed over the old file.
        file.cancelWriting();
        return error;
    }
    if (beforeReplace) beforeReplace();
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

} // namespace kestrova::core
