/*
 * Exercises the icon cache with a lookup that records every path it is asked for, so a hit or an
 * eviction shows in the number of lookups. The system lookup is then tried on a desktop entry and
 * an image written to the test folder.
 */
#include "app/AppIconCache.h"

#include "TestEnv.h"

#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

using kestrova::app::AppIconCache;

TEST(AppIconCache, LooksEachPathUpOnceAndStaysBounded) {
    QStringList lookups;
    AppIconCache cache([&](const QString& path) {
        lookups.append(path);
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    });
    const QIcon a = cache.icon("/usr/share/applications/org.example.Editor.desktop");
    const QIcon b = cache.icon("/usr/share/applications/org.example.Editor.desktop");
    EXPECT_FALSE(a.isNull());
    // Equal cache keys show that the second call returned the stored icon.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(lookups.size(), 1);

    // Lookups add up to 1 for the editor, maxEntries + 10 for the new paths, and 1 more because
    // tool-0 had been evicted.
    for (int i = 0; i < AppIconCache::maxEntries + 10; ++i) cache.icon(QStringLiteral("/bin/tool-%1").arg(i));
    cache.icon("/bin/tool-0");  // the oldest entries made room for the newest
    EXPECT_EQ(lookups.size(), 1 + AppIconCache::maxEntries + 10 + 1);
}

TEST(AppIconCache, ADesktopEntryNamesItsIcon) {
    const QString dir = kestrova::test::tempRoot() + "/icons";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString image = dir + "/editor.png";
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::blue);
    ASSERT_TRUE(pixmap.save(image));
    const QString entry = dir + "/editor.desktop";
    // The action group comes first with its own Icon key, so a parser that ignores group names
    // would pick "wrong". The real icon is an absolute path, which needs no icon theme.
    ASSERT_TRUE(kestrova::test::writeFile(
        entry, "[Desktop Action new]\nIcon=wrong\n[Desktop Entry]\nType=Application\nName=Editor\nIcon=" +
                   image.toUtf8() + "\n"));
    const QIcon icon = AppIconCache::systemLookup(entry);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(8, 8).toImage().pixelColor(2, 2), QColor(Qt::blue));
}
