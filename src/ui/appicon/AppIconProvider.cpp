/*
 * Serves icon requests from QML: a location is percent-encoded into an image address, and the
 * provider decodes it again and asks the cache for the picture. Null results are replaced by a
 * drawn glyph here, after the cache, so the cache itself holds only what the lookup returned.
 * Installing the provider also builds the shared cache.
 */
#include "ui/appicon/AppIconProvider.h"

#include "ui/Icons.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QQmlEngine>

namespace kestrova::appicon {
namespace {

// If the drawing is not found, the result is a transparent square rather than a null image.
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

AppIconProvider::AppIconProvider(AppIconCache& cache) : QQuickImageProvider(QQuickImageProvider::Image), cache_(cache) {}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString path = QUrl::fromPercentEncoding(id.toUtf8());
    // A request that leaves either dimension at 0 gets the default side; 32 × 48 asks for 48, the
    // longer edge.
    const int side = requestedSize.isValid() && !requestedSize.isEmpty()
                         ? std::max(requestedSize.width(), requestedSize.height())
                         : defaultSide;
    QImage image;
    if (path.isEmpty()) {
        // The program's own icon is read from the application each time and does not enter the
        // cache.
        const QIcon own = QGuiApplication::windowIcon();
        image = own.isNull() ? QImage() : own.pixmap(side, side).toImage();
    } else {
        image = cache_.image(path, side);
    }
    if (image.isNull()) image = genericIcon(side);
    if (size) *size = image.size();
    return image;
}

void installAppIcons(QQmlEngine& engine) {
    // Builds the cache now, on the calling thread, before an image request can be the first to
    // need it.
    AppIconCache::shared();
    // The engine takes ownership of the provider; the test keeps a repeated call from replacing
    // the one in use.
    if (!engine.imageProvider(AppIconProvider::name)) engine.addImageProvider(AppIconProvider::name, new AppIconProvider);
}

QString appIconSource(const QUrl& location) {
    const QString path = location.isLocalFile() ? location.toLocalFile() : location.path();
    if (path.isEmpty()) return {};
    // Slashes are escaped too, so "/usr/a b" becomes the single segment "%2Fusr%2Fa%20b".
    return QStringLiteral("image://appicon/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

AppIcons* AppIcons::create(QQmlEngine* engine, QJSEngine*) {
    if (engine) installAppIcons(*engine);
    return new AppIcons;
}

} // namespace kestrova::appicon
