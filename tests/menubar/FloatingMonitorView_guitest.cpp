// The floating monitor view offscreen: which parts the page and the settings show, and what the chrome
// buttons reach.
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "core/UserDefaults.h"
#include "menubar/FloatingPanelHooks.h"
#include "ui/KitSetup.h"

#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include "ViewProbe.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::settle;
using kestrova::test::shown;

namespace {

void click(QQuickView& window, QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace

TEST(FloatingMonitorView, PagesSettingsAndChrome) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.remove("floatingPage");
    int hides = 0, demandsOff = 0;
    menubar::FloatingPanelHooks& hooks = menubar::FloatingPanelHooks::shared();
    hooks.setDemand = [&](bool on) { if (!on) ++demandsOff; };

    QQuickView window;
    ui::installKit(*window.engine());
    QStringList warnings;
    QObject::connect(window.engine(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& list) {
        for (const auto& e : list) warnings.append(e.toString());
    });
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(480, 460);
    window.setSource(QUrl(QStringLiteral("qrc:/Kestrova/Menubar/FloatingMonitorView.qml")));
    for (const auto& e : window.errors()) warnings.append(e.toString());
    ASSERT_EQ(window.status(), QQuickView::Ready) << warnings.join('\n').toStdString();
    window.show();
    settle(100);
    QQuickItem* root = window.rootObject();

    // The monitor page with its processes toggle; the opacity row closed until its button is pressed.
    EXPECT_EQ(shown(root, "monitorPage").size(), 1);
    EXPECT_TRUE(shown(root, "benchmarkPage").isEmpty());
    EXPECT_TRUE(shown(root, "opacityRow").isEmpty());
    ASSERT_EQ(shown(root, "opacityButton").size(), 1);
    click(window, shown(root, "opacityButton").first());
    settle(50);
    EXPECT_EQ(shown(root, "opacityRow").size(), 1);
    EXPECT_EQ(shown(root, "opacitySlider").size(), 1);
    // Reduce Transparency: the note instead of the slider.
    root->setProperty("reduceTransparency", true);
    settle(50);
    EXPECT_TRUE(shown(root, "opacitySlider").isEmpty());

    // The benchmark page, stored elsewhere (the settings window), reaches the view at once: no
    // processes toggle, the benchmark page, the demand withdrawn.
    root->setProperty("hoveringChrome", true);
    settle(50);
    EXPECT_EQ(shown(root, "processesToggle").size(), 1);
    defaults.setValue("floatingPage", "benchmark");
    settle(50);
    EXPECT_EQ(shown(root, "benchmarkPage").size(), 1);
    EXPECT_TRUE(shown(root, "monitorPage").isEmpty());
    EXPECT_TRUE(shown(root, "processesToggle").isEmpty());
    EXPECT_EQ(demandsOff, 1);
    // The page buttons switch back.
    ASSERT_EQ(shown(root, "pageButton_monitor").size(), 1);
    click(window, shown(root, "pageButton_monitor").first());
    settle(50);
    EXPECT_EQ(defaults.stringValue("floatingPage"), QString("monitor"));
    EXPECT_EQ(shown(root, "monitorPage").size(), 1);

    // Close: nothing while the shell has not wired it, once when it has.
    ASSERT_EQ(shown(root, "closeButton").size(), 1);
    click(window, shown(root, "closeButton").first());
    hooks.hideFloating = [&] { ++hides; };
    click(window, shown(root, "closeButton").first());
    settle(50);
    EXPECT_EQ(hides, 1);
    hooks = menubar::FloatingPanelHooks{};
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
