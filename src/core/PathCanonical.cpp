#include "core/PathCanonical.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <climits>
#include <cstdlib>

namespace kestrova::core {
namespace {

QByteArray realPath(const QByteArray& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.constData(), buffer) == nullptr) return {};
    return QByteArray(buffer);
}

// Resolves `path` (absolute, as bytes): the longest prefix the kernel can resolve is resolved by it,
// with every link and ".." in that prefix handled as the kernel does; the rest is appended with "."
// dropped and ".." taken lexically, since the kernel has nothing there to walk.
QByteArray resolve(const QByteArray& path, int depth = 0) {
    const QList<QByteArray> parts = path.split('/');
    // Try the whole path first, then ever shorter prefixes.
    for (qsizetype keep = parts.size(); keep >= 1; --keep) {
        QByteArray prefix = parts.mid(0, keep).join('/');
        if (prefix.isEmpty()) prefix = "/";
        QByteArray base = realPath(prefix);
        if (base.isEmpty()) continue;

        QList<QByteArray> tail;
        bool collapsed = false;
        for (qsizetype i = keep; i < parts.size(); ++i) {
            const QByteArray& part = parts[i];
            if (part.isEmpty() || part == ".") continue;
            if (part == "..") {
                collapsed = true;
                if (!tail.isEmpty()) {
                    tail.removeLast();
                } else {
                    const qsizetype slash = base.lastIndexOf('/');
                    base = slash <= 0 ? QByteArray("/") : base.left(slash);
                }
                continue;
            }
            tail.append(part);
        }
        QByteArray result = base;
        for (const QByteArray& part : tail) {
            if (!result.endsWith('/')) result += '/';
            result += part;
        }
        // A lexical ".." may have led back into existing folders whose links are not resolved yet.
        if (collapsed && depth < 8) return resolve(result, depth + 1);
        return result;
    }
    return platform::nativePath(QDir::cleanPath(platform::pathFromNative(path)));
}

QString withoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString canonicalPath(const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile()) return {};
    QString local = fileUrl.toLocalFile();
    if (local.isEmpty()) return {};
    if (!QDir::isAbsolutePath(local)) local = QDir::currentPath() + QLatin1Char('/') + local;
    return platform::pathFromNative(resolve(platform::nativePath(local)));
}

bool isPathStrictlyInside(const QString& path, const QString& root) {
    if (path.isEmpty() || root.isEmpty()) return false;
    const QString p = withoutTrailingSlashes(path);
    const QString r = withoutTrailingSlashes(root);
    if (p == r) return false;
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    // QString compares UTF-16 code units without normalisation, which for names decoded from the same
    // bytes is the same as comparing the bytes.
    return p.startsWith(prefix, Qt::CaseSensitive);
}

} // namespace kestrova::core
