#pragma once

#include <QImage>
#include <QString>

namespace kestrova::platform::linux_ {
class IconTheme;
}

namespace kestrova::appicon {

// The icon of a location at `side` pixels square: for a desktop entry its Icon= (an absolute file or a
// theme name found through the icon theme), else the icon of the file's type from the theme. A null
// image when nothing fits, so the caller draws the generic glyph. Touches no GUI state: safe off the
// main thread.
QImage lookUpAppIcon(const QString& path, int side, platform::linux_::IconTheme& theme);
// The Icon= value of a desktop entry, or empty.
QString desktopEntryIcon(const QString& path);
// A picture file (png, xpm, svg, svgz, …) scaled to fit `side` × `side`, aspect kept; null when unreadable.
QImage decodeIcon(const QString& file, int side);

} // namespace kestrova::appicon
