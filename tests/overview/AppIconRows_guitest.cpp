// The lists' rows draw the application's own icon from its desktop entry, and the generic glyph without one.
#include "QtPrinters.h"
#include "TestEnv.h"
#include "core/ProcessSample.h"
#include "overview/ProcessTableModel.h"
#include "overview/TopAppsListModel.h"
#include "ui/KitSetup.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

// Statically linked QML plugins have to be imported by name; otherwise the linker may drop them
// and the engine would not find their types.
Q_IMPORT_QML_PLUGIN(Kestrova_UIPlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_HardwarePlugin)
Q_IMPORT_QML_PLUGIN(Kestrova_OverviewPlugin)

namespace {

class RowsWindow : public QQuickView {
    Q_OBJECT
    Q_PROPERTY(int density READ density CONSTANT)
public:
    int density() const { return 1; }
};

// Waits in a nested event loop, so image loading, timers and drawing go on meanwhile; a plain
// sleep would hold them up.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// An entry whose icon is a file of one colour: the row must show that colour where its icon sits.
QUrl entryWithIcon(const QString& name, const QString& iconFile) {
    const QString path = kestrova::test::tempRoot() + "/applications/" + name + ".desktop";
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(kestrova::test::writeFile(path, "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                                                    "\nExec=" + name.toUtf8() + "\nIcon=" + iconFile.toUtf8() + "\n"));
    return QUrl::fromLocalFile(path);
}

// The warnings handler keeps a pointer to `warnings`, so a Shown must not move once it is
// connected. show() therefore creates it on the heap and hands on the unique_ptr.
struct Shown {
    std::unique_ptr<RowsWindow> window;
    QStringList warnings;
};

// The order matters: the kit and the warnings handler have to be in place before setSource, which
// creates the QML objects, or the first warnings would be missed. Nothing fails in here; the
// caller checks the window's status.
std::unique_ptr<Shown> show(const QString& file, const QVariantMap& properties) {
    auto s = std::make_unique<Shown>();
    s->window = std::make_unique<RowsWindow>();
    kestrova::ui::installKit(*s->window->engine());
    QObject::connect(s->window->engine(), &QQmlEngine::warnings, [w = &s->warnings](const QList<QQmlError>& list) {
        for (const auto& e : list) w->append(e.toString());
    });
    // Initial properties are applied while the root object is created, so they must be set before
    // setSource.
    s->window->setInitialProperties(properties);
    s->window->setResizeMode(QQuickView::SizeRootObjectToView);
    s->window->resize(900, 900);
    s->window->setSource(QUrl(QStringLiteral("qrc:/Kestrova/Overview/") + file));
    // Load errors join the warnings, so the tests' status check can print why a file did not load.
    for (const auto& e : s->window->errors()) s->warnings.append(e.toString());
    if (s->window->status() == QQuickView::Ready) s->window->show();
    return s;
}

// Delegates belong to their view's items, not to its object tree: walk the items, in drawing order.
void collectIcons(QQuickItem* item, QList<QQuickItem*>& found) {
    // Finds images by the objectName set in the QML, so renaming it there leaves the list empty.
    if (item->objectName() == QLatin1String("appIcon")) found.append(item);
    for (QQuickItem* child : item->childItems()) collectIcons(child, found);
}

// Every icon image of the window, top to bottom, with whether it is showing and the colour at its centre.
QList<QPair<bool, QColor>> iconsShown(QQuickView& window) {
    // One frame serves all the icons, so their colours belong to the same moment.
    const QImage frame = window.grabWindow();
    QList<QQuickItem*> images;
    collectIcons(window.rootObject(), images);
    // Each origin is mapped to the scene first, because the images sit in different rows and their
    // own y values cannot be compared.
    std::sort(images.begin(), images.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QList<QPair<bool, QColor>> found;
    for (QQuickItem* image : images) {
        // Status 1 is Image.Ready. An image that is visible but still loading or failed does not
        // count as showing.
        const bool showing = image->isVisible() && image->property("status").toInt() == 1;
        const QPointF centre = image->mapToScene(QPointF(image->width() / 2, image->height() / 2));
        // The scene position is used directly as a pixel of the frame. An icon that is not showing
        // gets an invalid QColor, so whatever lies beneath it is not taken for its colour.
        found.append({showing, showing ? frame.pixelColor(centre.toPoint()) : QColor()});
    }
    return found;
}

// Looks up to 100 times with 50 ms between, so it gives up after about five seconds plus the time
// for the grabs. It is content with more icons than asked for; the tests check the exact number
// afterwards.
bool waitForIcons(QQuickView& window, int showing) {
    for (int i = 0; i < 100; ++i) {
        int n = 0;
        for (const auto& icon : iconsShown(window)) n += icon.first;
        if (n >= showing) return true;
        settle(50);
    }
    return false;
}

} // namespace

TEST(AppIconRows, TopAppsRowsShowTheEntrysIconOrTheGlyph) {
    kestrova::overview::TopAppsRow drawn;
    drawn.id = drawn.name = QStringLiteral("Editor");
    drawn.bundleURL = entryWithIcon("editor", kestrova::test::fixture("icon-theme/system/icons/hicolor/48x48/apps/editor.png"));
    drawn.value = QStringLiteral("2.0%");
    kestrova::overview::TopAppsRow plain;
    plain.id = plain.name = QStringLiteral("plain-process"); // grouped by name: no entry
    plain.value = QStringLiteral("1.0%");
    kestrova::overview::TopAppsRow iconless;
    iconless.id = iconless.name = QStringLiteral("Gone");
    iconless.bundleURL = QUrl::fromLocalFile(kestrova::test::fixture("icon-theme/applications/missing-icon.desktop"));
    iconless.value = QStringLiteral("0.5%");
    auto s = show("TopAppsList.qml", {{"rows", QVariantList{QVariant::fromValue(drawn), QVariant::fromValue(plain),
                                                            QVariant::fromValue(iconless)}}});
    ASSERT_EQ(s->window->status(), QQuickView::Ready) << s->warnings.join('\n').toStdString();
    // Two and not three: the row without an entry shows the glyph, so waiting for a third icon
    // would run out. Its hidden image is still among the items, which is why the list below has
    // three.
    ASSERT_TRUE(waitForIcons(*s->window, 2));
    const auto icons = iconsShown(*s->window);
    ASSERT_EQ(icons.size(), 3);
    EXPECT_TRUE(icons[0].first);
    EXPECT_EQ(icons[0].second, QColor(0, 255, 0)); // the entry's own picture
    EXPECT_FALSE(icons[1].first);                  // no entry: the glyph instead
    EXPECT_TRUE(icons[2].first);                   // the provider's generic picture, never a broken image
    // Only has to differ from the first row's green; the exact colour of the generic picture is
    // left open.
    EXPECT_NE(icons[2].second, QColor(0, 255, 0));
    EXPECT_TRUE(s->warnings.isEmpty()) << s->warnings.join('\n').toStdString();
}

TEST(AppIconRows, TheProcessTableShowsTheIconBesideTheName) {
    auto s = show("ProcessesView.qml", {{"resource", "cpu"}});
    ASSERT_EQ(s->window->status(), QQuickView::Ready) << s->warnings.join('\n').toStdString();
    // The model is created inside the QML, so the test reaches it by type and objectName.
    auto* model = s->window->rootObject()->findChild<kestrova::overview::ProcessTableModel*>("processModel");
    ASSERT_TRUE(model);
    kestrova::core::ProcessSample p;
    p.id = 4321;
    p.name = p.command = QStringLiteral("viewer");
    p.startTime = 99;
    p.cpu = 5;
    p.bundleURL = entryWithIcon("viewer", kestrova::test::fixture("icon-theme/system/icons/Base/48x48/apps/viewer.png"));
    model->setProcesses({p});
    // The row appears only after setProcesses and its icon later still, so the colour can be read
    // only after this wait.
    ASSERT_TRUE(waitForIcons(*s->window, 1));
    const auto icons = iconsShown(*s->window);
    ASSERT_EQ(icons.size(), 1);
    EXPECT_EQ(icons[0].second, QColor(0, 0, 128));
    EXPECT_TRUE(s->warnings.isEmpty()) << s->warnings.join('\n').toStdString();
}

#include "AppIconRows_guitest.moc"
