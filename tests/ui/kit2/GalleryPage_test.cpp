/*
 * Loads the gallery page into a real Qt Quick window, once in the light theme and once in the
 * dark, and judges it by its warnings and by the pixels of a grabbed image. Each pass sets the
 * theme, installs the kit on the window's engine and connects to the engine's warnings before it
 * loads the page, so messages raised during loading are collected too. The one image taken after
 * the settling time serves the colour checks, the ribbon corner check and the optional saved
 * picture.
 */
#include "QtPrinters.h"
#include "ui/KitSetup.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

// References the statically linked QML module, so that the linker keeps it and its types can be
// imported.
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)

namespace {

// The gallery page of these components, rendered the way the screenshot tool renders its pages.
class GalleryWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(int density READ density CONSTANT)
public:
    int density() const { return 2; }
};

// Runs a nested event loop for the given time. Animations, timers and rendering go on meanwhile,
// which a plain sleep would block.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Compares the three channels separately with an inclusive tolerance and stops at the first match:
// with tolerance 12, a channel of 200 accepts 188 to 212. Alpha is ignored, and an image without
// pixels gives false.
bool hasColourNear(const QImage& image, const QColor& colour, int tolerance) {
    for (int y = 0; y < image.height(); y += 1)
        for (int x = 0; x < image.width(); x += 1) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace

TEST(GalleryPage, DrawsEveryComponentWithoutWarnings) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        kestrova::ui::Theme::instance().setDark(dark);
        GalleryWindow window;
        kestrova::ui::installKit(*window.engine());
        QStringList warnings;
        QObject::connect(window.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
            for (const auto& w : list) warnings.append(w.toString());
        });
        window.setResizeMode(QQuickView::SizeViewToRootObject);
        window.setColor(kestrova::ui::Theme::instance().window());
        window.setSource(QUrl::fromLocalFile(QStringLiteral(KESTROVA_GALLERY_PAGE)));
        // Load errors join the same list, so the status assertion below prints the reason for a
        // failed load.
        for (const auto& e : window.errors()) warnings.append(e.toString());
        ASSERT_EQ(window.status(), QQuickView::Ready) << warnings.join('\n').toStdString();
        window.show();
        settle(1200);  // past the chips' entry and the first morphs
        const QImage image = window.grabWindow();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        ASSERT_FALSE(image.isNull());

        // The resolve chip's tint and the theme's red of the pinned core bar are on the page.
        EXPECT_TRUE(hasColourNear(image, QColor::fromRgbF(0.45f, 0.85f, 0.85f), 40));
        EXPECT_TRUE(hasColourNear(image, kestrova::ui::Theme::instance().red(), 12));

        // The ribbon's fill stops at its cut bottom-right corner.
        auto* ribbon = window.rootObject()->findChild<QQuickItem*>(QStringLiteral("galleryRibbon"));
        ASSERT_TRUE(ribbon);
        // 1.5 px in from both edges lies inside the cut, so the window colour must show there. 14
        // px from the right edge is already past the cut and on the fill. Scene points are used
        // directly as image pixels, which needs a device pixel ratio of 1.
        const QPoint corner = ribbon->mapToScene(QPointF(ribbon->width() - 1.5, ribbon->height() - 1.5)).toPoint();
        const QPoint inside = ribbon->mapToScene(QPointF(ribbon->width() - 14, ribbon->height() - 2)).toPoint();
        EXPECT_EQ(image.pixelColor(corner).rgb(), kestrova::ui::Theme::instance().window().rgb());
        EXPECT_NE(image.pixelColor(inside).rgb(), kestrova::ui::Theme::instance().window().rgb());

        // The variable holds a path prefix: out/page gives out/page-light.png and
        // out/page-dark.png. Unset or empty, nothing is written.
        if (const QByteArray out = qgetenv("KESTROVA_GALLERY_OUT"); !out.isEmpty())
            image.save(QString::fromLocal8Bit(out) + (dark ? "-dark.png" : "-light.png"));
    }
}

#include "GalleryPage_test.moc"
