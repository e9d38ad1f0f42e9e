/*
 * Runs the delegate on real services with a fake secret store, its own settings file and a window
 * count that the case sets. Each case changes a setting, a window or the termination state, then
 * reads back the activation policy and the update counter. Delayed updates arrive through the Qt
 * event loop, so the cases wait past the delay before they look. Passing an empty provider
 * switches to the delegate's own count of real windows.
 */
#include "app/AppDelegate.h"

#include "app/AppServices.h"
#include "app/WindowBridge.h"
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "menubar/FloatingPanelController.h"
#include "platform/Port.h"
#include "platform/fake/FakeSecretStore.h"

#include "TestEnv.h"

#include <QTest>
#include <QUuid>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kestrova::app;
using Policy = ActivationPolicy::Policy;

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the secret store is replaced before the services
    // exist, and the services and policy exist before the delegate that is built from them. The
    // two lambdas capture the fixture, so a case can change windows_ at any time and the next
    // policy update sees it.
    AppDelegateTest()
        : secrets_(std::make_shared<kestrova::platform::fake::FakeSecretStore>()),
          defaults_(kestrova::test::tempRoot() + "/delegate-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json"),
          services_(defaults_), delegate_(services_, policy_) {
        delegate_.setFailsafeStarter([this] { ++failsafes_; });
        delegate_.setTitledWindowsProvider([this] { return windows_; });
    }
    // The bridge is shared by the whole process and would keep callbacks into a destroyed delegate
    // or into a case's local variables, such as the counter behind openMain.
    ~AppDelegateTest() override { WindowBridge::shared() = WindowBridge{}; }

    // The keyring stays out of it: applying the fleet settings reads the pairing token.
    kestrova::platform::ScopedPort<kestrova::platform::SecretStore> secrets_;
    kestrova::core::UserDefaults defaults_;
    AppServices services_;
    ActivationPolicy policy_;
    AppDelegate delegate_;
    int windows_ = 0;
    int failsafes_ = 0;
};

} // namespace

TEST_F(AppDelegateTest, TaskbarPolicyFollowsWindowsAndTheSetting) {
    struct Case {
        QVariant alwaysShow;
        int windows;
        Policy expected;
    };
    // An unset value counts as false, and so does the text "yes", since only a real boolean true
    // forces the taskbar entry. One window is enough for regular without the setting.
    const Case cases[] = {{QVariant(), 0, Policy::accessory}, {false, 0, Policy::accessory}, {true, 0, Policy::regular},
                          {QVariant(), 1, Policy::regular},   {QString("yes"), 0, Policy::accessory}};
    for (const Case& c : cases) {
        defaults_.setValue("alwaysShowInDock", c.alwaysShow);
        windows_ = c.windows;
        delegate_.updateActivationPolicy();
        EXPECT_EQ(policy_.current(), c.expected) << c.alwaysShow.toString().toStdString() << " " << c.windows;
    }
}

TEST_F(AppDelegateTest, ABurstOfWindowChangesYieldsOneUpdateAfterTheLast) {
    for (int i = 0; i < 3; ++i) {
        // The calls fall at about 0, 20 and 40 ms and the check at about 60 ms. If a new call did
        // not restart the 50 ms delay, the first one would have fired by then and the counter
        // would not be 0.
        delegate_.schedulePolicyUpdate(0.05);
        QTest::qWait(20);
    }
    EXPECT_EQ(delegate_.policyUpdates(), 0);
    QTest::qWait(120);
    EXPECT_EQ(delegate_.policyUpdates(), 1);
}

TEST_F(AppDelegateTest, AClosingDashboardTurnsAccessoryUnlessThePanelStillShows) {
    windows_ = 1;
    delegate_.updateActivationPolicy();
    ASSERT_EQ(policy_.current(), Policy::regular);
    windows_ = 0;
    delegate_.schedulePolicyUpdate(0.2);
    QTest::qWait(100);
    EXPECT_EQ(policy_.current(), Policy::regular);  // not before 0.2 s
    QTest::qWait(250);
    EXPECT_EQ(policy_.current(), Policy::accessory);

    // With the default count the floating panel is a titled window while it shows.
    delegate_.setTitledWindowsProvider({});
    // The toggle schedules the policy update itself; no case code asks for one here.
    delegate_.toggleFloatingPanel();
    EXPECT_TRUE(delegate_.floating().isVisible());
    QTest::qWait(120);
    EXPECT_EQ(policy_.current(), Policy::regular);
    delegate_.toggleFloatingPanel();
    EXPECT_FALSE(delegate_.floating().isVisible());
    QTest::qWait(120);
    EXPECT_EQ(policy_.current(), Policy::accessory);
}

// Qt still calls a minimised window visible; it shows nothing, so the monitors treat it as hidden.
TEST_F(AppDelegateTest, AMinimisedWindowIsOffScreenUntilRestored) {
    // With the agreement accepted, the delayed check after launch has no reason to bring the
    // dashboard forward among these windows.
    defaults_.setValue("legalAcceptedVersion", QString("2026-11-13"));
    delegate_.setTitledWindowsProvider({});
    delegate_.didFinishLaunching();
    const kestrova::core::MonitorCoordinator& coordinator = services_.coordinator();
    QWindow dashboard;
    dashboard.resize(400, 300);
    dashboard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dashboard));
    EXPECT_TRUE(coordinator.windowsVisible());
    EXPECT_EQ(delegate_.visibleTitledWindows(), 1);

    dashboard.setWindowStates(Qt::WindowMinimized);
    // The new window state reaches the coordinator through events, so the check polls for up to
    // two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !coordinator.windowsVisible(); }, 2000));
    EXPECT_TRUE(dashboard.isVisible());
    EXPECT_EQ(delegate_.visibleTitledWindows(), 0);

    // Without a tray, another window closing while the dashboard is minimised is not the last one.
    QWindow other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.close();
    // Leaves the event loop time to deliver a quit that the close might have caused.
    QTest::qWait(50);
    EXPECT_FALSE(delegate_.isTerminating());

    dashboard.setWindowStates(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return coordinator.windowsVisible(); }, 2000));
    EXPECT_EQ(delegate_.visibleTitledWindows(), 1);
    services_.coordinator().stop();
}

TEST_F(AppDelegateTest, ShowDashboardGoesRegularAndOpensTheWindow) {
    delegate_.updateActivationPolicy();
    ASSERT_EQ(policy_.current(), Policy::accessory);
    int opened = 0;
    // Takes the place of the window's owner. windows_ stays 0, so the regular policy below can
    // only come from showDashboard itself, not from counting windows.
    WindowBridge::shared().openMain = [&] { ++opened; };
    delegate_.showDashboard();
    EXPECT_EQ(policy_.current(), Policy::regular);
    EXPECT_EQ(opened, 1);
}

// Termination may be asked for by several routes, here two direct calls and quit(), yet the
// failsafe starts once.
TEST_F(AppDelegateTest, TerminationRunsOnceAndFreezesThePolicy) {
    delegate_.floating().show();
    delegate_.beginTermination();
    delegate_.beginTermination();
    delegate_.quit();
    EXPECT_EQ(failsafes_, 1);
    EXPECT_TRUE(delegate_.isTerminating());
    EXPECT_TRUE(delegate_.floating().isTerminating);
    EXPECT_FALSE(delegate_.floating().isVisible());

    const int before = delegate_.policyUpdates();
    const Policy policy = policy_.current();
    // Three windows would normally call for regular. Both the delayed and the direct update must
    // be ignored, so the counter and the policy keep the values read before.
    windows_ = 3;
    delegate_.schedulePolicyUpdate(0.01);
    delegate_.updateActivationPolicy();
    QTest::qWait(50);
    EXPECT_EQ(delegate_.policyUpdates(), before);
    EXPECT_EQ(policy_.current(), policy);
}

TEST_F(AppDelegateTest, LaunchFillsTheWindowBridge) {
    // With a tray host present, the answer depends on the agreement alone.
    delegate_.setHasTrayHost(true);
    EXPECT_TRUE(delegate_.opensDashboardAtLaunch());  // the agreement is not accepted yet
    delegate_.didFinishLaunching();
    const WindowBridge& bridge = WindowBridge::shared();
    EXPECT_TRUE(bridge.showMain && bridge.toggleFloating && bridge.hideFloating && bridge.applyFloatingLevel &&
                bridge.applyFloatingGround && bridge.quit);
    EXPECT_FALSE(bridge.openMain);  // the window's owner sets that one

    // Still not accepted 0.8 s later: the dashboard comes forward with the agreement.
    int shown = 0;
    QObject::connect(&delegate_, &AppDelegate::dashboardShown, [&] { ++shown; });
    QTest::qWait(1000);
    EXPECT_EQ(shown, 1);

    defaults_.setValue("legalAcceptedVersion", QString("2026-11-13"));
    EXPECT_FALSE(delegate_.opensDashboardAtLaunch());
    delegate_.setHasTrayHost(false);
    EXPECT_TRUE(delegate_.opensDashboardAtLaunch());  // nowhere else to live
}
