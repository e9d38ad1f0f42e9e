// The one set of services every window root hands its views, and the tray popover built on it.
#include "app/ActivationPolicy.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "app/WindowBridge.h"
#include "app/dashboard/MonitorSurfaceModifier.h"
#include "app/dashboard/PopoverHost.h"
#include "menubar/FloatingPanelController.h"
#include "app/dashboard/ServiceEnvironment.h"
#include "core/UserDefaults.h"
#include "ui/UIDensity.h"
#include "TestEnv.h"

#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

using kestrova::app::AppServices;
using kestrova::app::ServiceEnvironment;

TEST(ServiceEnvironment, EveryServiceOnceByNameAndTheDelegateOnlyWhereGiven) {
    // The random part of the name gives each run its own settings file, so no earlier run's values
    // are read.
    kestrova::core::UserDefaults defaults(kestrova::test::tempRoot() + "/environment-" +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json");
    AppServices services(defaults);
    QObject delegate;
    // Both environments are built from the same services object and differ only in the delegate,
    // as the checks below require.
    const ServiceEnvironment dashboard(ServiceEnvironment::from(services), &delegate);
    const ServiceEnvironment panel(ServiceEnvironment::from(services), nullptr);

    const QStringList names = ServiceEnvironment::serviceNames();
    // Adding or removing a service must change this number too; the assertion stops the test
    // before the loop.
    ASSERT_EQ(names.size(), 35);
    QSet<QObject*> seen;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Looks the name up in the meta-object, the way QML reaches a property; an unknown name
        // gives -1.
        const int index = ServiceEnvironment::staticMetaObject.indexOfProperty(name.toLatin1().constData());
        ASSERT_GE(index, 0) << "views reach it by this name";
        // QML does not watch a constant property for changes, so each service must stay the same
        // object for the environment's whole life.
        EXPECT_TRUE(ServiceEnvironment::staticMetaObject.property(index).isConstant());
        QObject* object = dashboard.property(name.toLatin1().constData()).value<QObject*>();
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(seen.contains(object)) << "each service appears once";
        seen.insert(object);
        EXPECT_EQ(panel.property(name.toLatin1().constData()).value<QObject*>(), object) << "the same objects";
    }
    EXPECT_EQ(dashboard.appDelegate(), &delegate);
    EXPECT_EQ(panel.appDelegate(), nullptr);
    // The milestone chime and the scheduler are not handed to views.
    EXPECT_EQ(ServiceEnvironment::staticMetaObject.indexOfProperty("milestoneSound"), -1);
    EXPECT_EQ(ServiceEnvironment::staticMetaObject.indexOfProperty("coordinator"), -1);
}

TEST(ServiceEnvironment, DensityFollowsTheSetting) {
    // This store is shared by the whole process, so the key is removed before the test and again
    // at its end to keep other tests unaffected.
    auto& store = kestrova::core::UserDefaults::standard();
    store.remove("uiDensity");
    ServiceEnvironment environment({}, nullptr);
    EXPECT_EQ(environment.density(), int(kestrova::ui::UIDensity::comfortable)) << "never stored";
    QSignalSpy changed(&environment, &ServiceEnvironment::densityChanged);
    store.setValue("uiDensity", QStringLiteral("compact"));
    // Read straight after setValue() with no event loop in between, so the new density must arrive
    // during that call.
    EXPECT_EQ(environment.density(), int(kestrova::ui::UIDensity::compact));
    EXPECT_EQ(changed.count(), 1);
    store.setValue("uiDensity", QStringLiteral("compact"));
    EXPECT_EQ(changed.count(), 1) << "no news without a change";
    store.remove("uiDensity");
}

TEST(PopoverHost, OpensByTheClickClaimsItsSurfaceAndRunsItsRows) {
    kestrova::core::UserDefaults defaults(kestrova::test::tempRoot() + "/popover-" +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json");
    AppServices services(defaults);
    kestrova::app::ActivationPolicy policy;
    kestrova::app::AppDelegate delegate(services, policy);
    // Counts raises minus releases for each surface: 1 while the popover is open, 0 once it is
    // closed.
    QHash<QString, int> demand;
    kestrova::app::MonitorSurfaceModifier::setDemandHook(
        [&demand](const QString& surface, bool raise) { demand[surface] += raise ? 1 : -1; });
    int shown = 0, quits = 0;
    kestrova::app::WindowBridge::shared().showMain = [&shown] { ++shown; };
    kestrova::app::WindowBridge::shared().quit = [&quits] { ++quits; };
    {
        // The inner block destroys the host while the services, the delegate and the demand hook
        // it works with still exist.
        kestrova::app::PopoverHost host(services, &delegate);
        QStringList warnings;
        // Gathers QML warnings from the whole run; they are checked at the end of the block, so a
        // binding that fails only after a command is caught too.
        host.onWarnings = [&warnings](const QList<QQmlError>& list) {
            for (const QQmlError& e : list) warnings.append(e.toString());
        };
        // The window exists before the first click, but it is hidden and claims no demand until it
        // is opened.
        QQuickWindow* window = host.window();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(demand.value("menuPopover"), 0);

        // Not accepted yet: the prompt alone, 280 wide; accepting switches it while open.
        host.toggleAt(QPoint(400, 10));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(demand.value("menuPopover"), 1);
        EXPECT_EQ(window->width(), 280);
        // Found by the item's objectName, so renaming it in QML breaks this lookup.
        auto* gate = window->findChild<QQuickItem*>("agreementGate");
        ASSERT_NE(gate, nullptr);
        EXPECT_TRUE(gate->isVisible());
        // Accepts through the service, not through the prompt. The open popover must react to the
        // service's signal at once, going from 280 to 322 wide without being reopened.
        services.legal().accept();
        EXPECT_FALSE(gate->isVisible());
        EXPECT_EQ(window->width(), 322);
        EXPECT_TRUE(window->findChild<QQuickItem*>("popoverPanel")->isVisible());

        // A second click closes it and gives up the demand.
        host.toggleAt(QPoint(400, 10));
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(demand.value("menuPopover"), 0);

        host.showAt(QPoint(400, 10));
        host.runCommand("tracer");
        EXPECT_EQ(services.appState().selectionName(), "tracer");
        // Exactly one call: opening and closing the popover earlier must not have brought up the
        // main window.
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(window->isVisible()) << "the dashboard takes over";
        // The popover is already closed here, so choosing a section must work without it being
        // open.
        host.openSection("memory");
        EXPECT_EQ(services.appState().selectionName(), "memory");

        // The same command toggles the floating panel: the first call shows it and the second
        // hides it.
        host.runCommand("floating");
        EXPECT_TRUE(delegate.floating().isVisible());
        host.runCommand("floating");
        EXPECT_FALSE(delegate.floating().isVisible());
        // The bridge's quit is replaced by a counter above, so the command is recorded and the
        // test process keeps running.
        host.runCommand("quit");
        EXPECT_EQ(quits, 1);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    // The hook and the bridge callbacks refer to local variables of this test. Both are reset
    // before it returns, as a later call would reach variables that no longer exist.
    kestrova::app::MonitorSurfaceModifier::setDemandHook({});
    kestrova::app::WindowBridge::shared() = kestrova::app::WindowBridge{};
}
