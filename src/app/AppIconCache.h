#pragma once

#include <QCache>
#include <QIcon>
#include <QString>
#include <functional>

namespace kestrova::app {

// Application icons by file path, for the many lists that redraw on every sample: each distinct path is
// looked up once while its entry stays (at most 512 entries). Main thread only.
class AppIconCache {
public:
    using Lookup = std::function<QIcon(const QString& path)>;

    static constexpr int maxEntries = 512;
    // Drawn when there is no path at all.
    static inline const QString noPathSymbol = QStringLiteral("app.fill");

    static AppIconCache& shared();
    explicit AppIconCache(Lookup lookup = systemLookup);

    QIcon icon(const QString& path);

    // A desktop entry's Icon= (a theme name or an absolute file), else the icon of the file's type from
    // the theme, else the theme's generic program icon; never a null icon when the theme has any.
    static QIcon systemLookup(const QString& path);

private:
    Lookup lookup_;
    QCache<QString, QIcon> cache_;
};

} // namespace kestrova::app
