// GIO first: its headers use the word `signals`, which Qt defines as a macro.
#include <gio/gio.h>

#include "platform/linux/GioTrash.h"
#include "platform/NativePath.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace kestrova::platform::linux_ {

std::optional<QString> GioTrash::moveToTrash(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("No such file or directory");
    const QByteArray local = nativePath(path);
    GFile* file = g_file_new_for_path(local.constData());
    GError* error = nullptr;
    const gboolean moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved) return std::nullopt;
    QString reason;
    if (error == nullptr) {
        reason = QStringLiteral("The item could not be moved to the Trash");
    } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED) {
        // GIO wraps the system's text in a sentence that repeats the whole path; the name is shown already.
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND) {
        reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    } else {
        reason = QString::fromUtf8(error->message);
    }
    if (error != nullptr) g_error_free(error);
    return reason;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<Trash> Trash::makeDefault() {
    return std::make_shared<linux_::GioTrash>();
}
} // namespace kestrova::platform
