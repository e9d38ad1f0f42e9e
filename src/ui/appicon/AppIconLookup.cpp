/*
 * Turns a path into a picture in two steps: first a name or file for the icon, then its decoding
 * at the wanted size. Desktop entries supply their own icon name, while other files go through
 * their MIME type and a list of fallbacks. Each failure along the way ends as a null image, so
 * callers have one case to test.
 */
#include "ui/appicon/AppIconLookup.h"

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/IconTheme.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>

namespace kestrova::appicon {

// An entry that cannot be read gives the same empty string as one without the key, which the
// lookup treats as no icon.
QString desktopEntryIcon(const QString& path) {
    const auto entry = platform::linux_::DesktopEntry::read(path);
    return entry ? entry->string(QStringLiteral("Icon")) : QString();
}

QImage decodeIcon(const QString& file, int side) {
    if (side <= 0) return {};
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid()) return {};
        QSizeF drawn = renderer.defaultSize();
        // A drawing that states no size of its own is taken as square.
        if (drawn.isEmpty()) drawn = QSizeF(side, side);
        // A 200 × 100 drawing at side 64 becomes 64 × 32 and is painted 16 down from the top,
        // centred on a transparent square.
        drawn.scale(side, side, Qt::KeepAspectRatio);
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn));
        return image;
    }
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() != side && image.height() != side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Both branches return the same pixel format, but a raster picture is not padded to a square:
    // 128 × 64 at side 64 gives a 64 × 32 image.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage lookUpAppIcon(const QString& path, int side, platform::linux_::IconTheme& theme) {
    if (path.isEmpty()) return {};
    const auto named = [&](const QString& name) -> QImage {
        if (name.isEmpty()) return {};
        // An absolute name is a file already and bypasses the theme search.
        if (QFileInfo(name).isAbsolute()) return decodeIcon(name, side);
        const QString file = theme.find(name, side);
        return file.isEmpty() ? QImage() : decodeIcon(file, side);
    };
    // An entry without a usable icon gets the generic glyph, not the icon of a desktop file.
    if (path.endsWith(QLatin1String(".desktop"))) return named(desktopEntryIcon(path));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Runs from the most specific name to the most general; a name whose file is found but does
    // not decode also moves on to the next.
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("application-x-executable")})
        if (QImage image = named(name); !image.isNull()) return image;
    return {};
}

} // namespace kestrova::appicon
