#pragma once

#include "ui/appicon/AppIconCache.h"

#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kestrova::appicon {

// Icons of applications and files for `image://appicon/<percent-encoded path>`, from the shared cache;
// a location the desktop has no icon for gets the generic program glyph, so a view always has a picture.
// An empty path is the program's own icon (main thread only: views ask for it synchronously).
class AppIconProvider : public QQuickImageProvider {
public:
    static inline const QString name = QStringLiteral("appicon");
    static constexpr int defaultSide = 64;

    explicit AppIconProvider(AppIconCache& cache = AppIconCache::shared());
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    AppIconCache& cache_;
};

// Gives an engine the provider, once; every engine that shows icons gets it through AppIcons as well.
void installAppIcons(QQmlEngine& engine);
// The image address of a location (a file URL or a path); empty for none.
QString appIconSource(const QUrl& location);

// For QML: AppIcons.source(url). Creating it installs the provider on its engine, so a view that shows
// an icon needs no set-up by its host.
class AppIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AppIcons* create(QQmlEngine* engine, QJSEngine*);
    Q_INVOKABLE QString source(const QUrl& location) const { return appIconSource(location); }

private:
    // Not default-constructible, so the engine builds it through create (Qt 6.4 prefers a constructor).
    AppIcons() = default;
};

} // namespace kestrova::appicon
