/*
 * These tests follow an application icon from its desktop entry to the image QML receives.
 * lookUpAppIcon reads the entry and finds the picture through an IconTheme, AppIconCache remembers
 * the result per path and size, and AppIconProvider serves requests from that cache or draws a
 * generic glyph. The cache tests pass in a counting or solid-colour lookup, so they need no files,
 * while the lookup and provider tests use fixture folders whose icons are told apart by colour.
 */
#include "ui/appicon/AppIconCache.h"
#include "ui/appicon/AppIconLookup.h"
#include "ui/appicon/AppIconProvider.h"
#include "platform/linux/IconTheme.h"

#include "TestEnv.h"

#include <QColor>
#include <QUrl>
#include <QtConcurrent>
#include <gtest/gtest.h>

using kestrova::appicon::AppIconCache;
using kestrova::appicon::AppIconProvider;
using kestrova::platform::linux_::IconTheme;
using kestrova::test::fixture;

namespace {

// One solid colour means a single pixel shows which source an image came from. Each pixel takes 4
// bytes, which the byte budget test relies on.
QImage square(int side, QColor color) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Points the theme at fixture folders instead of the machine's own, with the user folder listed
// ahead of the system one.
IconTheme fixtureTheme() {
    return IconTheme(QStringLiteral("Fancy"), {fixture("icon-theme/user/icons"), fixture("icon-theme/system/icons")},
                     {fixture("icon-theme/pixmaps")});
}

QString entry(const char* name) {
    return fixture(QStringLiteral("icon-theme/applications/") + name);
}

} // namespace

TEST(AppIconCache, KeysByPathAndSizeAndLooksEachUpOnce) {
    QList<QPair<QString, int>> asked;
    AppIconCache cache([&](const QString& path, int side) {
        asked.append({path, side});
        return square(side, Qt::red);
    });
    const QString editor = QStringLiteral("/usr/share/applications/org.example.Editor.desktop");
    EXPECT_EQ(cache.image(editor, 16).size(), QSize(16, 16));
    EXPECT_EQ(cache.image(editor, 22).size(), QSize(22, 22)); // another size is another entry
    EXPECT_EQ(cache.image(editor, 16).size(), QSize(16, 16));
    cache.image(QStringLiteral("/other.desktop"), 16);
    // Four requests make three lookups: the editor at 16, the editor at 22 and the other entry at
    // 16. The repeated 16 comes from the cache.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(cache.count(), 3);
}

TEST(AppIconCache, AMissIsRememberedToo) {
    int lookups = 0;
    // A null image is a result like any other here. The cache has to tell "looked up, nothing
    // found" from "not looked up yet", or a missing icon would be searched for on each request.
    AppIconCache cache([&](const QString&, int) { ++lookups; return QImage(); });
    EXPECT_TRUE(cache.image(QStringLiteral("/gone.desktop"), 16).isNull());
    EXPECT_TRUE(cache.image(QStringLiteral("/gone.desktop"), 16).isNull());
    EXPECT_EQ(lookups, 1);
}

TEST(AppIconCache, TheLeastRecentlyUsedMakeRoomPastTheEntryLimit) {
    QStringList asked;
    AppIconCache cache([&](const QString& path, int side) {
        asked.append(path);
        return square(side, Qt::blue);
    });
    for (int i = 0; i < AppIconCache::maxEntries; ++i) cache.image(QStringLiteral("/app-%1").arg(i), 16);
    cache.image(QStringLiteral("/app-0"), 16);   // used again: now the newest
    cache.image(QStringLiteral("/app-new"), 16); // pushes out the oldest, app-1
    EXPECT_EQ(cache.count(), AppIconCache::maxEntries);
    // Drops the names recorded while filling, so the list shows only what the two probes below had
    // to look up again.
    asked.clear();
    cache.image(QStringLiteral("/app-0"), 16);
    EXPECT_TRUE(asked.isEmpty());
    cache.image(QStringLiteral("/app-1"), 16);
    EXPECT_EQ(asked, QStringList{QStringLiteral("/app-1")});
}

TEST(AppIconCache, BytesStayWithinTheBudget) {
    AppIconCache cache([](const QString&, int side) { return square(side, Qt::green); });
    const qsizetype each = square(1024, Qt::green).sizeInBytes(); // 4 MiB
    // Twenty images come to 80 MiB. The count below equals the number of whole images that fit
    // only while the budget is under 84 MiB; a larger maxBytes needs more rounds here.
    for (int i = 0; i < 20; ++i) cache.image(QStringLiteral("/big-%1").arg(i), 1024);
    EXPECT_LE(cache.bytes(), AppIconCache::maxBytes);
    EXPECT_EQ(cache.count(), int(AppIconCache::maxBytes / each));
    // One icon over the whole budget is still kept while it is the newest: it is the one on screen.
    cache.image(QStringLiteral("/huge"), 4000);
    // The huge icon alone takes 4000 × 4000 × 4 = 64,000,000 bytes, so all the earlier ones have
    // made room for it.
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.image(QStringLiteral("/huge"), 4000).width(), 4000);
}

TEST(AppIconCache, ViewsAskingAtOnceCauseOneLookup) {
    // Atomic because the lookup runs on whichever pool thread asks first, and a second lookup
    // could run beside it.
    std::atomic<int> lookups = 0;
    AppIconCache cache([&](const QString&, int side) {
        ++lookups;
        // Keeps the first lookup busy long enough for other threads to ask for the same key while
        // its result is still missing. Without the pause they would mostly find a finished entry.
        QThread::msleep(20);
        return square(side, Qt::red);
    });
    // The values are unused; eight elements simply make eight calls. How many of them overlap
    // depends on the size of the global thread pool.
    QList<int> tries(8);
    QtConcurrent::blockingMap(tries, [&](int&) { cache.image(QStringLiteral("/same.desktop"), 18); });
    EXPECT_EQ(lookups.load(), 1);
}

TEST(AppIconLookup, ADesktopEntryIconThroughTheTheme) {
    IconTheme theme = fixtureTheme();
    const struct {
        const char* entry;
        int side;
        QColor want; // invalid: no icon, so the caller draws the generic glyph
    } cases[] = {
        {"editor.desktop", 48, QColor(0, 255, 0)},                // hicolor's 48 px png
        {"editor.desktop", 32, QColor(0, 0, 255)},                // the scalable svg, drawn at 32
        {"editor.desktop", 16, QColor(255, 0, 0)},
        {"editor-with-extension.desktop", 48, QColor(0, 255, 0)}, // "editor.png" as written
        {"no-icon.desktop", 48, QColor()},                        // an action's Icon= is not the entry's
        {"missing-icon.desktop", 48, QColor()},
        {"not-there.desktop", 48, QColor()},
    };
    for (const auto& c : cases) {
        const QImage image = kestrova::appicon::lookUpAppIcon(entry(c.entry), c.side, theme);
        // An expected miss ends here, since the size and pixel checks below need a real image.
        if (!c.want.isValid()) {
            EXPECT_TRUE(image.isNull()) << c.entry;
            continue;
        }
        ASSERT_FALSE(image.isNull()) << c.entry << " at " << c.side;
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.entry;
        // The centre pixel, (24, 24) for a side of 48, tells which of the fixture's icon files was
        // chosen.
        EXPECT_EQ(image.pixelColor(c.side / 2, c.side / 2), c.want) << c.entry << " at " << c.side;
    }
}

TEST(AppIconLookup, AnAbsoluteIconFileIsScaledToTheSide) {
    IconTheme theme = fixtureTheme();
    // Written at run time because the entry holds the absolute path of the fixture picture, which
    // depends on where the sources lie.
    const QString file = kestrova::test::tempRoot() + "/apps/absolute.desktop";
    ASSERT_TRUE(kestrova::test::writeFile(file, "[Desktop Entry]\nType=Application\nName=Legacy\nIcon=" +
                                                    fixture("icon-theme/pixmaps/legacy.xpm").toUtf8() + "\n"));
    const QImage image = kestrova::appicon::lookUpAppIcon(file, 24, theme);
    ASSERT_EQ(image.size(), QSize(24, 24));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(0, 255, 255));
}

TEST(AppIconProvider, GivesThePictureOrTheGenericGlyphAtTheRequestedSize) {
    IconTheme theme = fixtureTheme();
    AppIconCache cache([&](const QString& path, int side) { return kestrova::appicon::lookUpAppIcon(path, side, theme); });
    AppIconProvider provider(cache);
    const auto id = [](const QString& path) {
        const QString source = kestrova::appicon::appIconSource(QUrl::fromLocalFile(path));
        return source.mid(QStringLiteral("image://appicon/").size());
    };
    QSize size;
    const QImage icon = provider.requestImage(id(entry("editor.desktop")), &size, QSize(48, 48));
    EXPECT_EQ(size, QSize(48, 48));
    EXPECT_EQ(icon.pixelColor(24, 24), QColor(0, 255, 0));
    provider.requestImage(id(entry("editor.desktop")), &size, QSize(48, 48));
    // The second request for the same file and size was answered by the cache.
    EXPECT_EQ(cache.lookups(), 1);

    // The lookup finds no icon for this entry, so the provider has to draw the glyph. Its look is
    // left open: one pixel that is not fully transparent is enough.
    const QImage glyph = provider.requestImage(id(entry("no-icon.desktop")), &size, QSize(18, 18));
    EXPECT_EQ(size, QSize(18, 18));
    bool drawn = false;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x) drawn = drawn || glyph.pixelColor(x, y).alpha() > 0;
    EXPECT_TRUE(drawn);

    EXPECT_EQ(kestrova::appicon::appIconSource(QUrl()), QString());
    // Slash, space and percent sign are all encoded, as %2F, %20 and %25. The path stays one
    // segment, and "%x" in a file name is not mistaken for an escape.
    EXPECT_EQ(kestrova::appicon::appIconSource(QUrl::fromLocalFile("/a b/%x.desktop")),
              QStringLiteral("image://appicon/%2Fa%20b%2F%25x.desktop"));
}
