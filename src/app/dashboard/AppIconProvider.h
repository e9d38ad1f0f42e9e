#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

namespace kestrova::app {

// Icons of applications and files for `image://appicon/<path>`: a desktop entry's Icon= (a theme name
// or a file), else the icon of the file's type, else the theme's generic program icon. An empty path
// is the program's own icon. Each path is looked up once while its entry stays cached (512 entries).
class AppIconProvider : public QQuickImageProvider {
public:
    static constexpr int cacheEntries = 512;

    AppIconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The lookup itself, uncached; a null image when nothing in the theme or on disk fits.
    static QImage lookUp(const QString& path, int side);
    // The Icon= value of a desktop entry, or empty.
    static QString desktopEntryIcon(const QString& path);

    int lookups() const { return lookups_; }

private:
    QMutex mutex_;
    QCache<QString, QImage> cache_;
    int lookups_ = 0;
};

} // namespace kestrova::app
