/*
 * Answers an icon request from ever more general sources. requestImage() decodes the id to a path,
 * serves it from the cache or calls lookUp(), and draws a generic symbol when that finds nothing.
 * One mutex guards the cache and the lookup counter, and it is held through the lookup as well, so
 * requests from several threads run one at a time.
 */
#include "app/dashboard/AppIconProvider.h"

#include "platform/linux/DesktopEntry.h"
#include "ui/Icons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QUrl>

namespace kestrova::app {
namespace {

QImage themeIcon(const QString& name, int side) {
    if (name.isEmpty()) return {};
    // An absolute path is read from disk and fitted into the square with its proportions kept: 128
    // by 64 at side 32 becomes 32 by 16. An unreadable file gives a null image, which sends the
    // caller to its next candidate.
    if (QFileInfo(name).isAbsolute()) {
        QImage image(name);
        return image.isNull() ? image : image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QImage() : icon.pixmap(side, side).toImage();
}

// The generic program symbol, for a location the desktop has no icon for: the view always shows one.
QImage genericIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (const auto drawing = ui::iconFor(QStringLiteral("app.fill"))) {
        QPainter painter(&image);
        ui::paintIcon(painter, *drawing, QRectF(0, 0, side, side), QColor(128, 128, 128));
    }
    return image;
}

} // namespace

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {
    // Entries go in at cost 1, so the maximum cost is a number of entries.
    cache_.setMaxCost(cacheEntries);
}

QString AppIconProvider::desktopEntryIcon(const QString& path) {
    const auto entry = platform::linux_::DesktopEntry::read(path);
    return entry ? entry->string(QStringLiteral("Icon")) : QString();
}

QImage AppIconProvider::lookUp(const QString& path, int side) {
    if (path.isEmpty()) {
        const QIcon own = QGuiApplication::windowIcon();
        if (!own.isNull()) return own.pixmap(side, side).toImage();
        return themeIcon(QStringLiteral("utilities-system-monitor"), side);
    }
    // An entry without a usable icon falls through to the icon of its file type.
    if (path.endsWith(QLatin1String(".desktop"))) {
        if (QImage image = themeIcon(desktopEntryIcon(path), side); !image.isNull()) return image;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("application-x-executable")}) {
        if (QImage image = themeIcon(name, side); !image.isNull()) return image;
    }
    return {};
}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    // The longer side decides: 48 by 32 asks for 48. Without a requested size the side is 64.
    const int side = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 64;
    QMutexLocker lock(&mutex_);
    QImage image;
    if (const QImage* cached = cache_.object(path)) {
        image = *cached;
    } else {
        ++lookups_;
        image = lookUp(path, side);
        if (image.isNull()) image = genericIcon(side);
        // The cache owns this copy and deletes it on eviction. The generic symbol is stored too,
        // so a path without an icon is not searched for again while its entry stays.
        cache_.insert(path, new QImage(image), 1);
    }
    if (size) *size = image.size();
    return image;
}

} // namespace kestrova::app
