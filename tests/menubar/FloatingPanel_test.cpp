/*
 * Drives FloatingPanelController against a recording window and checks when the panel is built,
 * shown, hidden, placed and given its ground. The controller gets its window from a factory at the
 * first show and reads page, level and opacity from UserDefaults. It reports through
 * onSurfaceDemand whether the panel needs live data, and through didHide that it was hidden. The
 * settings readers are tested first, because the controller's fallbacks rest on them. Most
 * controller tests change a setting or a flag, call the controller, then look at the window's
 * fields.
 */
#include "menubar/FloatingPanelController.h"
#include "menubar/FloatingPanelSettings.h"
#include "menubar/PanelWindow.h"

#include "core/UserDefaults.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kestrova::menubar;
using kestrova::core::UserDefaults;

namespace {

// Records what the controller asks of its window, with no real window behind it. The close
// callbacks the tests invoke come from PanelWindow.
struct FakeWindow : PanelWindow {
    bool visible = false;
    bool onTop = false;
    // Outside the valid range, so a ground that was never applied cannot pass for a real one.
    double ground = -1;
    bool blur = false;
    QRect rect{0, 0, 320, 400};
    QList<QRect> screens{QRect(0, 0, 1920, 1080)};
    bool saved = false;
    int presents = 0, raises = 0, centres = 0;

    bool isVisible() const override { return visible; }
    void present() override { visible = true; ++presents; }
    void orderOut() override { visible = false; }
    void raise() override { ++raises; }
    void setAlwaysOnTop(bool on) override { onTop = on; }
    void setGround(double opacity, bool withBlur) override { ground = opacity; blur = withBlur; }
    QRect frame() const override { return rect; }
    QList<QRect> screenAreas() const override { return screens; }
    // Moves the middle to that of the default 1920x1080 screen and keeps the size. An oversized
    // frame therefore stays oversized unless the controller shrinks it.
    void centre() override { ++centres; rect.moveCenter(QPoint(960, 540)); }
    void setFrame(const QRect& frame) override { rect = frame; }
    // Only answers whether a frame was saved; the rect must already hold it, which the factory
    // below sees to.
    bool restoreFrame() override { return saved; }
};

// Joins a controller to its own settings file and keeps count of what it does. The defaults come
// before the controller because members are built in order and the controller is constructed from
// them. The callbacks capture this, so a Panel must stay where it was created.
struct Panel {
    UserDefaults defaults;
    FloatingPanelController controller;
    FakeWindow* window = nullptr;
    int builds = 0;
    // The coordinator's uncounted switch for the panel's surface.
    bool demand = false;
    int claims = 0;
    bool reduce = false;
    // Null means nothing was saved. It is read when the window is built, so a test has to set it
    // before the first show.
    QRect savedRect;

    explicit Panel(const QString& name)
        : defaults(kestrova::test::tempRoot() + "/" + name + ".json"), controller(defaults) {
        controller.setWindowFactory([this] {
            ++builds;
            auto w = std::make_unique<FakeWindow>();
            if (!savedRect.isNull()) {
                w->rect = savedRect;
                w->saved = true;
            }
            // The controller takes ownership on return; this plain pointer is kept for looking
            // inside.
            window = w.get();
            return w;
        });
        // Asked anew on each call, so flipping the flag alone changes the answer without any
        // notice to the controller.
        controller.setReduceTransparencyProvider([this] { return reduce; });
        controller.onSurfaceDemand = [this](bool on) {
            // Counts only the step from off to on; a repeated "on" is no new claim.
            if (on && !demand) ++claims;
            demand = on;
        };
    }
};

} // namespace

TEST(FloatingPanelSettings, GroundOpacityReadsOnlyFiniteNumbers) {
    UserDefaults defaults(kestrova::test::tempRoot() + "/ground.json");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Finite numbers are clamped to 0.35 through 1.0, so 0.2 gives 0.35 and 5 gives 1.0.
    // Everything else gives the default 0.88: infinity is not clamped to 1.0, and the text "0.6"
    // and true are refused although QVariant could convert both.
    const struct { QVariant stored; double expected; } cases[] = {
        {QVariant(), 0.88},           {QVariant(0.2), 0.35}, {QVariant(5), 1.0},
        {QVariant(0.6), 0.6},         {QVariant(nan), 0.88}, {QVariant(inf), 0.88},
        {QVariant(QStringLiteral("0.6")), 0.88}, {QVariant(true), 0.88},
    };
    for (const auto& c : cases) {
        if (c.stored.isValid()) {
            defaults.setValue(QStringLiteral("floatingGroundOpacity"), c.stored);
        } else {
            // The store is shared by all rows, so a missing value has to be made by removing the
            // key.
            defaults.remove(QStringLiteral("floatingGroundOpacity"));
        }
        EXPECT_DOUBLE_EQ(readFloatingGroundOpacity(defaults), c.expected) << c.stored.toString().toStdString();
    }
}

TEST(FloatingPanelSettings, PercentTexts) {
    // The value is clamped first, then rounded to a whole percent: 0.876 gives 88, 0.355 gives 36,
    // and 0.1 is raised to 35. Values that are not finite show the default, 88.
    const struct { double x; const char* text; } cases[] = {
        {0.5, "50%"}, {0.876, "88%"}, {1.7, "100%"}, {0.35, "35%"}, {0.1, "35%"}, {0.355, "36%"},
        {std::numeric_limits<double>::quiet_NaN(), "88%"}, {std::numeric_limits<double>::infinity(), "88%"},
    };
    for (const auto& c : cases) EXPECT_EQ(floatingOpacityPercentText(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(FloatingPanelSettings, StoredPageAndLevelFallBack) {
    UserDefaults defaults(kestrova::test::tempRoot() + "/page.json");
    EXPECT_FALSE(isBenchmarkPageStored(defaults));
    EXPECT_TRUE(readFloatingAlwaysOnTop(defaults));
    // The match is exact, including case, and any other value or type means the monitor page.
    const struct { QVariant page; bool benchmark; } pages[] = {
        {QStringLiteral("benchmark"), true}, {QStringLiteral("monitor"), false},
        {QStringLiteral("Benchmark"), false}, {QVariant(1), false},
    };
    for (const auto& c : pages) {
        defaults.setValue(QStringLiteral("floatingPage"), c.page);
        EXPECT_EQ(isBenchmarkPageStored(defaults), c.benchmark) << c.page.toString().toStdString();
    }
    // Only a stored boolean false takes the panel off the top. The text "false" and the number 0
    // are of the wrong type and read as the default, true.
    const struct { QVariant stored; bool onTop; } levels[] = {
        {false, false}, {true, true}, {QStringLiteral("false"), true}, {QVariant(0), true},
    };
    for (const auto& c : levels) {
        defaults.setValue(QStringLiteral("floatingAlwaysOnTop"), c.stored);
        EXPECT_EQ(readFloatingAlwaysOnTop(defaults), c.onTop) << c.stored.toString().toStdString();
    }
    EXPECT_EQ(floatingPageFromRaw(QStringLiteral("benchmark")), FloatingPage::benchmark);
    // The parser reports an unknown page as nullopt and leaves the fallback to its caller.
    EXPECT_EQ(floatingPageFromRaw(QStringLiteral("graphs")), std::nullopt);
}

TEST(FloatingPanelController, FirstShowBuildsOnceCentresAndClaimsOnce) {
    Panel p(QStringLiteral("first-show"));
    p.controller.show();
    ASSERT_NE(p.window, nullptr);
    // Nothing was saved, so the first show has to centre the window.
    EXPECT_EQ(p.window->centres, 1);
    EXPECT_TRUE(p.window->visible);
    EXPECT_TRUE(p.window->onTop);
    EXPECT_DOUBLE_EQ(p.window->ground, 0.88);
    EXPECT_TRUE(p.window->blur);
    EXPECT_TRUE(p.demand);

    // Showing an open panel presents it again but must neither build a second window nor claim the
    // demand twice.
    p.controller.show();
    EXPECT_EQ(p.builds, 1);
    EXPECT_EQ(p.claims, 1);
    EXPECT_EQ(p.window->presents, 2);
    EXPECT_GE(p.window->raises, 1);
}

TEST(FloatingPanelController, HideNotifiesOnlyAVisiblePanel) {
    Panel p(QStringLiteral("hide"));
    QSignalSpy hidden(&p.controller, &FloatingPanelController::didHide);
    // Hiding before the first show must not build a window just to hide it.
    p.controller.hide();
    EXPECT_EQ(p.builds, 0);
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_FALSE(p.controller.hasPanel());

    p.controller.show();
    p.controller.hide();
    // The second hide meets a panel that is already hidden and sends no signal.
    p.controller.hide();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(p.demand);
    EXPECT_FALSE(p.window->visible);

    p.controller.toggle();
    EXPECT_TRUE(p.window->visible);
    // Toggling back reuses the hidden window, so the build count stays at 1.
    EXPECT_EQ(p.builds, 1);
    p.controller.toggle();
    EXPECT_FALSE(p.window->visible);
    EXPECT_EQ(hidden.count(), 2);
}

TEST(FloatingPanelController, BenchmarkPageHoldsNoDemand) {
    Panel p(QStringLiteral("benchmark"));
    p.controller.show();
    ASSERT_TRUE(p.demand);
    p.defaults.setValue(QStringLiteral("floatingPage"), QStringLiteral("benchmark"));
    // The panel is already open; this show reads the stored page again and withdraws the demand
    // while the window stays up.
    p.controller.show();
    EXPECT_FALSE(p.demand);
    EXPECT_TRUE(p.window->visible);
    // An unknown page counts as the monitor page, so the demand comes back.
    p.defaults.setValue(QStringLiteral("floatingPage"), QStringLiteral("graphs"));
    p.controller.show();
    EXPECT_TRUE(p.demand);
}

TEST(FloatingPanelController, CloseRequestHidesUnlessTerminating) {
    Panel p(QStringLiteral("close"));
    QSignalSpy hidden(&p.controller, &FloatingPanelController::didHide);
    p.controller.show();
    // False refuses the close: the window is hidden instead and remains usable for the next show.
    EXPECT_FALSE(p.window->onCloseRequest());
    EXPECT_FALSE(p.window->visible);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(p.demand);

    p.controller.show();
    p.controller.isTerminating = true;
    // While terminating, the close is let through. The open panel still reports its hide, which
    // takes the count from 1 to 2.
    EXPECT_TRUE(p.window->onCloseRequest());
    EXPECT_EQ(hidden.count(), 2);

    // A real close withdraws the demand but is no hide of the user's.
    p.controller.isTerminating = false;
    p.controller.show();
    p.window->onClosing();
    EXPECT_FALSE(p.demand);
    EXPECT_FALSE(p.window->visible);
    EXPECT_EQ(hidden.count(), 2);
}

TEST(FloatingPanelController, GroundAndBlurFollowSettingAndReduceTransparency) {
    Panel p(QStringLiteral("ground"));
    p.controller.show();
    // Blur goes off from 0.995 upwards, where the ground counts as opaque. The ground itself is
    // not rounded: 0.994 and 0.995 arrive as stored. 1.4 is clamped to 1.0 and so also loses the
    // blur.
    const struct { double stored; double ground; bool blur; } cases[] = {
        {0.2, 0.35, true}, {1.4, 1.0, false}, {0.994, 0.994, true}, {0.995, 0.995, false},
    };
    for (const auto& c : cases) {
        p.defaults.setValue(QStringLiteral("floatingGroundOpacity"), c.stored);
        p.controller.applyGround();
        EXPECT_DOUBLE_EQ(p.window->ground, c.ground) << c.stored;
        EXPECT_EQ(p.window->blur, c.blur) << c.stored;
    }
    p.defaults.setValue(QStringLiteral("floatingGroundOpacity"), 0.5);
    // The override makes the ground opaque without touching the stored 0.5, which is why that
    // value returns once the flag is cleared.
    p.reduce = true;
    p.controller.reduceTransparencyChanged();
    EXPECT_DOUBLE_EQ(p.window->ground, 1.0);
    EXPECT_FALSE(p.window->blur);
    EXPECT_TRUE(p.window->visible);
    p.reduce = false;
    p.controller.reduceTransparencyChanged();
    EXPECT_DOUBLE_EQ(p.window->ground, 0.5);
    EXPECT_TRUE(p.window->blur);

    // No notice at all (a compositing manager stopping): the open panel notices it by itself, and a
    // hidden one does not ask.
    p.controller.setTransparencyCheckInterval(20);
    p.controller.show();
    p.reduce = true;
    // Waiting runs the event loop, which lets the 20 ms check fire. The 2000 ms is only an upper
    // limit for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.window->ground == 1.0; }, 2000));
    p.controller.hide();
    p.reduce = false;
    // Five check intervals pass; a hidden panel that still asked would have gone back to 0.5.
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(p.window->ground, 1.0);
    p.controller.show(); // and a show applies the current answer
    EXPECT_DOUBLE_EQ(p.window->ground, 0.5);
}

TEST(FloatingPanelController, LevelFollowsSettingAndRaisesOnlyWhenOnTop) {
    Panel p(QStringLiteral("level"));
    p.controller.applyLevel(); // before the build: nothing to do
    p.controller.show();
    p.defaults.setValue(QStringLiteral("floatingAlwaysOnTop"), false);
    // The show has raised the window already, so the checks compare with this count instead of
    // zero.
    const int raises = p.window->raises;
    p.controller.applyLevel();
    EXPECT_FALSE(p.window->onTop);
    // Leaving the top level must not bring the window to the front.
    EXPECT_EQ(p.window->raises, raises);
    p.defaults.setValue(QStringLiteral("floatingAlwaysOnTop"), true);
    p.controller.applyLevel();
    EXPECT_TRUE(p.window->onTop);
    EXPECT_EQ(p.window->raises, raises + 1);
}

// The screen a frame lands on is the one it overlaps most; the frame is bounded by that screen's area.
TEST(FloatingPanelController, FittedFrameLiesWhollyOnItsScreen) {
    // Side by side, the second starting at x 1920. A frame at x 1700 and 320 wide has 220 pixels
    // on the first screen and 100 on the second, so it is moved left to 1920 - 320 = 1600. At x
    // 1850 it is 70 against 250, so it moves right to 1920.
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        QRect frame;
        QRect fitted;
    } cases[] = {
        {QRect(100, 100, 320, 400), QRect(100, 100, 320, 400)},
        {QRect(1700, 100, 320, 400), QRect(1600, 100, 320, 400)},    // more on the first screen
        {QRect(1850, 100, 320, 400), QRect(1920, 100, 320, 400)},    // more on the second
        {QRect(2000, 0, 2000, 2000), QRect(1920, 0, 1280, 1024)},    // larger than its screen
        {QRect(-50, -30, 320, 400), QRect(0, 0, 320, 400)},
        {QRect(5000, 5000, 320, 400), QRect(1600, 680, 320, 400)},   // on none: the first
        {QRect(0, 0, 1 << 20, 1 << 20), QRect(0, 0, 1920, 1080)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatingPanelController::fittedFrame(c.frame, two), c.fitted)
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
    // With no screen to fit into, the frame comes back unchanged.
    EXPECT_EQ(FloatingPanelController::fittedFrame(QRect(1, 2, 3, 4), {}), QRect(1, 2, 3, 4));
}

TEST(FloatingPanelController, SavedFrameKeptOnAScreenElseCentred) {
    Panel kept(QStringLiteral("frame-kept"));
    kept.savedRect = QRect(1500, 600, 320, 400); // wholly on the screen
    kept.controller.show();
    EXPECT_EQ(kept.window->centres, 0);
    EXPECT_EQ(kept.window->rect, QRect(1500, 600, 320, 400));

    // Overlapping the corner: moved in, so its header and close button can be reached.
    Panel corner(QStringLiteral("frame-corner"));
    // Reaches to 2120 across and 1300 down, so it is pulled back to 1920 - 320 = 1600 and 1080 -
    // 400 = 680. It is moved, not centred, since part of it was on the screen.
    corner.savedRect = QRect(1800, 900, 320, 400);
    corner.controller.show();
    EXPECT_EQ(corner.window->centres, 0);
    EXPECT_EQ(corner.window->rect, QRect(1600, 680, 320, 400));

    // From a larger display, or damaged: centred, and no larger than the screen.
    for (const QRect& saved : {QRect(3000, 100, 2000, 2000), QRect(0, 0, 1 << 20, 1 << 20)}) {
        Panel big(QStringLiteral("frame-big"));
        big.savedRect = saved;
        big.controller.show();
        // Centring keeps the saved size, so this holds only if the frame is also cut down to the
        // screen.
        EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(big.window->rect)) << saved.width();
    }

    Panel lost(QStringLiteral("frame-lost"));
    // Starts at x 2500, past the only screen's right edge at 1920, so there is no overlap to keep.
    lost.savedRect = QRect(2500, 100, 320, 400); // on a display since disconnected
    lost.controller.show();
    EXPECT_EQ(lost.window->centres, 1);
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).intersects(lost.window->rect));

    // Moved off every screen while hidden: centred again on the next show.
    lost.controller.hide();
    // The position is checked on every show, not just when the window is built. Adding a second
    // screen does not help, as the frame overlaps neither.
    lost.window->rect.moveTo(-5000, -5000);
    lost.window->screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    lost.controller.show();
    EXPECT_EQ(lost.window->centres, 2);
}
