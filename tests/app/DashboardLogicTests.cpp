// The dashboard's and the settings section's logic, without a window.
#include "app/AppState.h"
#include "app/UpdaterService.h"
#include "app/UserSettings.h"
#include "app/WindowBridge.h"
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/MenuCommands.h"
#include "app/dashboard/MonitorSurfaceModifier.h"
#include "app/dashboard/PreferencesLogic.h"
#include "app/dashboard/PopoverHost.h"
#include "app/dashboard/TrayController.h"
#include "core/UserDefaults.h"
#include "app/NavItem.h"
#include "ui/Icons.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AlertCenter.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeNotificationAuthority.h"
#include "platform/fake/FakeStatusItemHost.h"
#include "TestEnv.h"

#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace kestrova;
using app::DashboardModel;
using app::PreferencesLogic;

namespace {

// Settings in a temporary directory, so nothing is stored at the start. The member order matters:
// dir must exist before defaults takes a path inside it, and is removed only after defaults is
// gone.
struct Store {
    QTemporaryDir dir;
    core::UserDefaults defaults{dir.filePath("settings.json")};
};

// What the hooks below record or answer with. accepted starts true, so a model built on it is past
// the agreement unless the test clears the flag first.
struct Counts {
    bool accepted = true;
    int applies = 0;
    int refreshes = 0;
    bool loading = false;
    QStringList visits;
};

// The lambdas hold c by reference, so the Counts must be declared before the model and outlive it.
// didGuidedPass stays unset here; without it the gate goes from the agreement straight to the
// dashboard.
DashboardModel::Hooks hooksFor(Counts& c) {
    DashboardModel::Hooks hooks;
    hooks.isAccepted = [&c] { return c.accepted; };
    hooks.visitSection = [&c](const QString& s) { c.visits.append(s); };
    hooks.applyPlan = [&c] { ++c.applies; };
    hooks.refresh = [&c] { ++c.refreshes; };
    hooks.isLoading = [&c] { return c.loading; };
    // Sets the same flag that isAccepted reads, so acceptAgreement() finds the answer changed when
    // the gate is worked out again.
    hooks.accept = [&c] { c.accepted = true; };
    return hooks;
}

} // namespace

TEST(PreferencesLogic, StepperArithmetic) {
    struct Case { double value, step, lowest, highest; bool up; double expected; };
    const Case cases[] = {
        {10, 1, 1, 10, true, 10},     // "CPU & Memory" stops at 10
        {1, 1, 1, 10, false, 1},      // … and at 1
        {60, 30, 30, 300, false, 30}, // "Disk by App"
        {30, 30, 30, 300, false, 30},
        {60, 30, 30, 300, true, 90},
        {270, 30, 30, 300, true, 300},
        {15, 5, 5, 120, false, 10},   // "AI token ledger"
        {10, 5, 5, 120, false, 5},
        {5, 5, 5, 120, false, 5},
        {10, 30, 30, 300, false, 30}, // a stored value below the range: not snapped, only stepped
        {10, 30, 30, 300, true, 40},
        {7.5, 1, 1, 10, true, 8.5},
    };
    for (const Case& c : cases) {
        // Only the bound in the direction of the step is passed. That is why 10 in the range 30 to
        // 300 goes up to 40, and down to 30: 10 - 30 is -20, which is raised to the lowest value.
        const double got = c.up ? PreferencesLogic::increment(c.value, c.step, c.highest)
                                : PreferencesLogic::decrement(c.value, c.step, c.lowest);
        EXPECT_DOUBLE_EQ(got, c.expected) << c.value << (c.up ? " up" : " down");
    }
    EXPECT_EQ(PreferencesLogic::secondsText(3), "3s");
    EXPECT_EQ(PreferencesLogic::secondsText(60), "60s");
    EXPECT_EQ(PreferencesLogic::intervalTable().size(), 8);
}

TEST(PreferencesLogic, SteppingWritesTheStoreFromTheDefault) {
    Store store;
    PreferencesLogic logic(store.defaults, nullptr);
    // Nothing is stored yet, so the step starts from the default: 60 - 30 = 30 is what gets
    // written.
    logic.stepInterval("diskRefreshInterval", false); // default 60
    EXPECT_EQ(store.defaults.doubleValue("diskRefreshInterval"), 30.0);
    // Below the lowest step of 30. The label shows it as stored, and the next step up adds 30 to
    // it, giving 40, instead of first moving it to 30.
    store.defaults.setValue("diskRefreshInterval", 10.0);
    EXPECT_EQ(logic.secondsLabel(logic.value("diskRefreshInterval").toDouble()), "10s");
    logic.stepInterval("diskRefreshInterval", true);
    EXPECT_EQ(store.defaults.doubleValue("diskRefreshInterval"), 40.0);
    // A stored value of another type reads as the default.
    store.defaults.setValue("cpuRefreshInterval", QStringLiteral("fast"));
    // Text that is no number must not come out as 0, which is what a plain conversion of "fast"
    // would give.
    EXPECT_EQ(logic.value("cpuRefreshInterval").toDouble(), 3.0);
}

// Every key of the register, stored with a value of another type, reads as its default.
TEST(PreferencesLogic, AWrongTypedValueReadsAsTheDefault) {
    Store store;
    PreferencesLogic logic(store.defaults, nullptr);
    using T = app::UserSetting::Type;
    // Walks the register itself, so a setting added there is tested without a change here. A new
    // type, however, needs its own wrong value in the switch.
    for (const app::UserSetting& s : app::userSettings()) {
        QVariant wrong;
        switch (s.type) {
        case T::flag: wrong = QStringLiteral("yes"); break;
        case T::number: wrong = QStringLiteral("fast"); break;
        // Still a number, but not a whole one: the fraction must lead to the default, not be cut
        // to 2 or rounded to 3.
        case T::wholeNumber: wrong = 2.5; break;
        case T::text: wrong = QVariant::fromValue(core::StoredJson{QStringLiteral(R"({"a":1})")}); break;
        // Well-formed as a timestamp, yet stored as text, so it must not be parsed into a date.
        case T::date: wrong = QStringLiteral("2026-12-21T18:54:20Z"); break;
        case T::json: wrong = 7; break;
        }
        store.defaults.setValue(s.key, wrong);
        // The key is printed because the loop would otherwise not tell which setting failed.
        EXPECT_EQ(logic.value(s.key), s.defaultValue) << s.key.toStdString();
    }
}

TEST(PreferencesLogic, OpacityEndsAndText) {
    // Numbers outside 0.35 to 1.0 move to the nearer end, while a value that is not a usable
    // number gives the default 0.88.
    EXPECT_DOUBLE_EQ(PreferencesLogic::readOpacity(0.1), 0.35);
    EXPECT_DOUBLE_EQ(PreferencesLogic::readOpacity(5.0), 1.0);
    // NaN compares false with both ends, so comparing against the range alone would not catch it.
    EXPECT_DOUBLE_EQ(PreferencesLogic::readOpacity(std::nan("")), 0.88);
    // QVariant would convert this text to 0.5 and the flag below to 1, both within range. The type
    // decides here, not whether a conversion would succeed.
    EXPECT_DOUBLE_EQ(PreferencesLogic::readOpacity(QStringLiteral("0.5")), 0.88);
    EXPECT_DOUBLE_EQ(PreferencesLogic::readOpacity(true), 0.88);
    EXPECT_DOUBLE_EQ(PreferencesLogic::readOpacity(QVariant()), 0.88);
    EXPECT_EQ(PreferencesLogic::opacityPercentText(0.35), "35%");
    EXPECT_EQ(PreferencesLogic::opacityPercentText(0.2), "35%");
    EXPECT_EQ(PreferencesLogic::opacityPercentText(5), "100%");
    EXPECT_EQ(PreferencesLogic::opacityPercentText(0.885), "89%"); // halves away from zero
    EXPECT_EQ(PreferencesLogic::opacityPercentText(std::nan("")), "88%");

    Store store;
    PreferencesLogic logic(store.defaults, nullptr);
    int grounds = 0;
    // The bridge is shared by the whole process and this callback refers to a local, so the bridge
    // is put back to its empty state at the end of the test.
    app::WindowBridge::shared().applyFloatingGround = [&grounds] { ++grounds; };
    EXPECT_EQ(logic.opacityText(), "88%"); // never stored
    logic.setOpacity(0.0);                  // the slider's left end
    // The setter limits the value before writing it: the store holds 0.35, not the 0.0 that was
    // asked for.
    EXPECT_EQ(store.defaults.doubleValue("floatingGroundOpacity"), 0.35);
    EXPECT_EQ(logic.opacityText(), "35%");
    EXPECT_EQ(grounds, 1);
    // Written past the setter, so the range has to be applied on reading as well.
    store.defaults.setValue("floatingGroundOpacity", 5.0);
    EXPECT_DOUBLE_EQ(logic.opacity(), 1.0);
    EXPECT_EQ(logic.opacityText(), "100%");
    app::WindowBridge::shared() = app::WindowBridge{};
}

// The level being moved keeps the value asked for and the other one gives way. From 80/92, moving
// the warning to 90 pushes the critical level to 93; moving the critical level to 75 pulls the
// warning down to 72. At the outer limits the gap shrinks to 2: 96 would need 99 but gets 98, and
// 52 would need 49 but gets 50.
TEST(PreferencesLogic, WarningAndCriticalLevelsStayThreeApart) {
    struct Case { double warn, crit; bool moveWarn; double to; double expectWarn, expectCrit; };
    const Case cases[] = {
        {80, 92, true, 90, 90, 93},
        {80, 92, false, 75, 72, 75},
        {60, 92, false, 70, 60, 70},  // already 3 apart: untouched
        {80, 92, false, 70, 67, 70},
        {80, 92, true, 96, 96, 98},   // the critical level tops out at 98
        {52, 70, false, 52, 50, 52},  // the warning level bottoms out at 50
        {80, 92, true, 85, 85, 92},
    };
    for (const Case& c : cases) {
        Store store;
        PreferencesLogic logic(store.defaults, nullptr);
        // Both levels go straight into the store, so the starting pair is exactly the one in the
        // table and no setter has adjusted it.
        store.defaults.setValue("alertWarnPercent", c.warn);
        store.defaults.setValue("alertCritPercent", c.crit);
        // One setter runs, but both stored levels are checked, because a move may also write the
        // level that was not touched.
        c.moveWarn ? logic.setWarningLevel(c.to) : logic.setCriticalLevel(c.to);
        EXPECT_EQ(store.defaults.doubleValue("alertWarnPercent"), c.expectWarn) << c.warn << "/" << c.crit;
        EXPECT_EQ(store.defaults.doubleValue("alertCritPercent"), c.expectCrit) << c.warn << "/" << c.crit;
    }
    EXPECT_EQ(PreferencesLogic::levelText(80), "80%");
}

TEST(PreferencesLogic, VersionText) {
    EXPECT_EQ(PreferencesLogic::versionTextFor(std::nullopt, std::nullopt), "1.0.0 (1)");
    // An empty string counts as missing, just like nullopt: the version falls back to 1.0.0 and
    // the build to 1.
    EXPECT_EQ(PreferencesLogic::versionTextFor(QString(), QString()), "1.0.0 (1)");
    EXPECT_EQ(PreferencesLogic::versionTextFor(QStringLiteral("2.3.1"), QStringLiteral("47")), "2.3.1 (47)");
}

TEST(PreferencesLogic, NotificationAuthorisation) {
    Store store;
    auto authority = std::make_shared<platform::fake::FakeNotificationAuthority>();
    platform::ScopedPort<platform::NotificationAuthority> port{authority};
    core::SystemMonitor monitor;
    cleanup::CacheManager cache;
    aiusage::TokenLedger ledger(store.dir.filePath("checkpoint.json"));
    aiusage::UsageSourceStore sources(store.defaults);
    aiusage::ProviderUsageMonitor usage(sources);
    alerts::AlertCenter alerts(monitor, cache, ledger, usage);
    // The notification status comes from the alert centre, so this test passes a real one. The
    // tests that pass nullptr touch stored settings and texts only.
    PreferencesLogic logic(store.defaults, &alerts);
    // The user's refusal. Switching on must then lead to the denied message, not to silence.
    authority->granted = false;
    logic.setNotificationsEnabled(true);
    EXPECT_EQ(logic.notificationStatus(), alerts::AlertCenter::deniedText);
    // Switching off asks nothing and leaves the message.
    logic.setNotificationsEnabled(false);
    // One request after switching on and then off: only switching on asks the authority.
    EXPECT_EQ(authority->requests, 1);
    EXPECT_EQ(logic.notificationStatus(), alerts::AlertCenter::deniedText);
    EXPECT_EQ(store.defaults.boolValue("alertNotificationsEnabled"), false);
    authority->granted = true;
    logic.setNotificationsEnabled(true);
    // A later grant clears the message, both in the settings and in the alert centre behind them.
    EXPECT_TRUE(logic.notificationStatus().isEmpty());
    EXPECT_TRUE(alerts.notificationStatus().isEmpty());
}

TEST(DashboardModel, GateFollowsTheAgreement) {
    Store store;
    app::AppState state;
    Counts c;
    // Must be cleared before the model is built, because the gate is first worked out in the
    // constructor.
    c.accepted = false;
    DashboardModel model(state, store.defaults, hooksFor(c));
    EXPECT_EQ(model.gate(), "agreement");
    // Nothing of the dashboard observes while the gate shows.
    state.setSelection(app::NavItem::cpu);
    store.defaults.setValue("cpuRefreshInterval", 7.0);
    EXPECT_TRUE(c.visits.isEmpty());
    EXPECT_EQ(c.applies, 0);
    model.acceptAgreement();
    EXPECT_EQ(model.gate(), "dashboard");
    // The change made while the gate showed is not replayed; a new one is.
    store.defaults.setValue("cpuRefreshInterval", 7.0);
    // The store has held 7 since before the acceptance, so writing it again is no change. Only the
    // step to 8 below counts.
    EXPECT_EQ(c.applies, 0);
    store.defaults.setValue("cpuRefreshInterval", 8.0);
    EXPECT_EQ(c.applies, 1);
}

TEST(DashboardModel, WelcomeSitsBetweenAgreementAndDashboard) {
    Store store;
    app::AppState state;
    Counts c;
    bool guided = false;
    auto hooks = hooksFor(c);
    // A plain flag behind a callback cannot announce a change, so each flip below is followed by
    // reevaluateGate().
    hooks.didGuidedPass = [&guided] { return guided; };
    DashboardModel model(state, store.defaults, hooks);
    EXPECT_EQ(model.gate(), "welcome");
    guided = true;
    model.reevaluateGate();
    EXPECT_EQ(model.gate(), "dashboard");
    guided = false; // the guide asks to show the welcome again
    // The gate also goes backwards: reaching the dashboard once does not fix it there.
    model.reevaluateGate();
    EXPECT_EQ(model.gate(), "welcome");
}

TEST(DashboardModel, EachRealIntervalChangeAppliesThePlanOnce) {
    Store store;
    app::AppState state;
    Counts c;
    DashboardModel model(state, store.defaults, hooksFor(c));
    // Nothing was stored and the default is 3, so the value in force stays the same although the
    // store gains an entry.
    store.defaults.setValue("cpuRefreshInterval", 3.0); // the default: no change
    EXPECT_EQ(c.applies, 0);
    // 29 has to differ from the current value of each of the eight keys, or the count below would
    // fall short. The plan is applied once per key, not once for the whole batch.
    for (const QString& key : DashboardModel::intervalKeys()) store.defaults.setValue(key, 29.0);
    EXPECT_EQ(c.applies, 8);
    // This key already holds 29 from the loop, so it adds nothing.
    store.defaults.setValue("networkRefreshInterval", 29.0);
    store.defaults.setValue("alertWarnPercent", 70.0); // not an interval
    EXPECT_EQ(c.applies, 8);
}

TEST(DashboardModel, SelectionVisitsAndListFallback) {
    Store store;
    app::AppState state;
    Counts c;
    DashboardModel model(state, store.defaults, hooksFor(c));
    EXPECT_TRUE(c.visits.isEmpty()); // the first section is not a visit
    model.selectFromList("memory");
    // An empty name falls back to the overview and counts as a visit, so the detail side is not
    // left without a section.
    model.selectFromList(QString()); // the list handed back no selection
    EXPECT_EQ(c.visits, (QStringList{"memory", "overview"}));
    // The title is needed beside the surface: rig, the section selected at the start, also has the
    // surface "overview".
    EXPECT_EQ(model.title(), "Overview");
    EXPECT_EQ(model.surface(), "overview");
}

TEST(DashboardModel, SearchListAndSubmit) {
    Store store;
    app::AppState state;
    Counts c;
    DashboardModel model(state, store.defaults, hooksFor(c));
    EXPECT_EQ(model.listMode(), "groups");
    EXPECT_EQ(model.sidebarRows().size(), 21 + 4);

    // Blanks count as no query for the list, which keeps its groups, but they are still text in
    // the field, so the clear button shows.
    model.setQuery("   ");
    EXPECT_EQ(model.listMode(), "groups");
    EXPECT_TRUE(model.showsClearButton());
    model.submitSearch();
    // Submitting a blank query selects nothing; the selection is still the one from the start.
    EXPECT_EQ(state.selection(), app::NavItem::rig);

    model.setQuery("mem");
    EXPECT_EQ(model.listMode(), "results");
    QStringList names;
    for (const QVariant& row : model.sidebarRows()) names.append(row.toMap().value("name").toString());
    // Three of these names do not contain "mem", so the search looks at more than the name. The
    // order matters too, since Return takes the first row: overview, not memory.
    EXPECT_EQ(names, (QStringList{"overview", "memory", "drives", "tracer"}));
    // Typing never selects; Return selects the first match and keeps the query.
    EXPECT_EQ(state.selection(), app::NavItem::rig);
    model.submitSearch();
    EXPECT_EQ(state.selection(), app::NavItem::overview);
    EXPECT_EQ(model.query(), "mem");

    model.setQuery(" zzq ");
    EXPECT_EQ(model.listMode(), "none");
    // The query is quoted as typed, with its blanks. fromUtf8 is needed because the literal holds
    // curly quotes and a dash outside ASCII.
    EXPECT_EQ(model.noMatchText(),
              QString::fromUtf8("Nothing matches \u201C zzq \u201D. Kestrova reports on what this computer is doing "
                                "and helps you free space \u2014 it is not an antivirus or a repair tool."));
    model.submitSearch();
    // With no match there is no first row, so Return leaves the selection alone.
    EXPECT_EQ(state.selection(), app::NavItem::overview);
    model.clearSearch();
    EXPECT_EQ(model.query(), "");
    EXPECT_FALSE(model.showsClearButton());
}

TEST(DashboardModel, SurfacesAndPlaceholders) {
    struct Case { app::NavItem item; const char* surface; };
    const Case cases[] = {
        {app::NavItem::rig, "overview"},      {app::NavItem::overview, "overview"},
        {app::NavItem::advisor, ""},          {app::NavItem::tracer, "tracer"},
        {app::NavItem::cpu, "processes"},     {app::NavItem::memory, "processes"},
        {app::NavItem::cores, "cores"},       {app::NavItem::network, "network"},
        {app::NavItem::aiusage, "aiUsage"},   {app::NavItem::streams, "streams"},
        {app::NavItem::fleet, ""},            {app::NavItem::drives, "drives"},
        {app::NavItem::diskio, "diskIO"},     {app::NavItem::storage, ""},
        {app::NavItem::uninstall, "installedApps"}, {app::NavItem::sensors, "sensors"},
        {app::NavItem::settings, ""},
    };
    // Sections may share a surface, as cpu and memory do, and an empty string stands for none.
    // Surface names have their own spelling: diskio gives "diskIO", while its section view below
    // is "diskio".
    for (const Case& c : cases) EXPECT_EQ(DashboardModel::surfaceFor(c.item), c.surface) << c.item.rawValue().toStdString();
    EXPECT_EQ(DashboardModel::placeholderFor(app::NavItem::diskio), "Disk I/O is not built yet.");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::memory), "processes");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::cores), "cores");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::settings), "settings");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::sensors), "sensors");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::diskio), "diskio");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::drives), "drives");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::network), "network");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::storage), "storage");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::advisor), "advisor");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::fleet), "fleet");
    EXPECT_EQ(DashboardModel::sectionViewFor(app::NavItem::aiusage), "aiusage");
}

TEST(DashboardModel, RefreshOnlyWhileIdle) {
    Store store;
    app::AppState state;
    Counts c;
    DashboardModel model(state, store.defaults, hooksFor(c));
    c.loading = true;
    // Dropped, not queued: after the second call the count is 1, not 2.
    model.refresh();
    EXPECT_TRUE(model.isLoading());
    c.loading = false;
    model.refresh();
    EXPECT_EQ(c.refreshes, 1);
}

TEST(MonitorSurfaceModifier, RaisesWhileActiveAndLowersOnLeaving) {
    QStringList calls;
    // Records each call as a sign and a name, so the order of raising and lowering can be checked
    // as well as the number. The hook belongs to the class, not to one modifier.
    app::MonitorSurfaceModifier::setDemandHook(
        [&calls](const QString& s, bool raise) { calls.append((raise ? "+" : "-") + s); });
    {
        app::MonitorSurfaceModifier modifier;
        // Raises at once, which shows that a modifier made directly in C++ is active from the
        // start.
        modifier.setSurface("overview");
        modifier.setActive(false);
        modifier.setActive(true);
        // While active, the new surface is raised before the old one is lowered, so the total
        // demand does not drop to zero in between.
        modifier.setSurface("cores");
    }
    // The last "-cores" comes from the destructor at the end of the inner scope, so the list can
    // be checked only after it.
    EXPECT_EQ(calls, (QStringList{"+overview", "-overview", "+overview", "+cores", "-overview", "-cores"}));
    // The hook refers to the local list and would outlive it, so it is cleared before the test
    // returns.
    app::MonitorSurfaceModifier::setDemandHook({});
}

// As a page builds it: the engine sets `surface` and then `active`. An inactive one raises nothing, not
// even for an instant, so building the Overview starts no scan of the installed applications.
TEST(MonitorSurfaceModifier, AnElementBuiltInactiveRaisesNothing) {
    QStringList calls;
    app::MonitorSurfaceModifier::setDemandHook(
        [&calls](const QString& s, bool raise) { calls.append((raise ? "+" : "-") + s); });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const struct {
        const char* active;
        QStringList built;
    } cases[] = {{"false", {}}, {"true", {"+overviewDiskByApp"}}};
    for (const auto& c : cases) {
        calls.clear();
        QQmlComponent component(&engine);
        // surface comes before active, the awkward order: reacting to each property as it is set
        // would record a raise and a lowering in the "false" case, where the list must stay empty.
        component.setData(QByteArray("import Kestrova.App\nMonitorSurfaceModifier { surface: \"overviewDiskByApp\"; "
                                     "active: ") + c.active + " }",
                          QUrl());
        std::unique_ptr<QObject> element(component.create());
        ASSERT_TRUE(element) << qPrintable(component.errorString());
        EXPECT_EQ(calls, c.built) << c.active;
        auto* modifier = qobject_cast<app::MonitorSurfaceModifier*>(element.get());
        ASSERT_TRUE(modifier);
        // Raises for the first time in the "false" case and changes nothing in the "true" case, so
        // both end with the same two calls.
        modifier->setActive(true);
        // Destroying the element must lower the surface. modifier points at the same object and
        // must not be used from here on.
        element.reset();
        EXPECT_EQ(calls, (QStringList{"+overviewDiskByApp", "-overviewDiskByApp"})) << c.active;
    }
    app::MonitorSurfaceModifier::setDemandHook({});
}

TEST(MenuCommands, StepAboutAndOpen) {
    app::AppState state;
    app::MenuCommands commands(state, nullptr);
    EXPECT_FALSE(commands.offersUpdateCheck());
    int shown = 0;
    commands.openDashboard(); // before launching finished: nothing
    app::WindowBridge::shared().openMain = [&shown] { ++shown; };
    // openMain is set by now, so each of the next four commands also opens the window, which makes
    // the 4 checked below.
    commands.previousSection();
    EXPECT_EQ(state.selection(), app::NavItem::settings); // rig is first: wraps to the last
    commands.nextSection();
    EXPECT_EQ(state.selection(), app::NavItem::rig);
    state.setSelection(app::NavItem::diskio);
    commands.nextSection();
    EXPECT_EQ(state.selection(), app::NavItem::advisor);
    commands.about();
    EXPECT_EQ(state.selection(), app::NavItem::settings);
    EXPECT_EQ(shown, 4);
    // Once showMain is set it is used in place of openMain: 4 + 10 = 14, where calling both would
    // give 15.
    app::WindowBridge::shared().showMain = [&shown] { shown += 10; };
    commands.openDashboard();
    EXPECT_EQ(shown, 14);
    app::WindowBridge::shared() = app::WindowBridge{};
}

TEST(MenuCommands, UpdateCheckOnlyWithAUsableFeed) {
    app::AppState state;
    app::UpdaterService::Options options;
    options.feed = QStringLiteral("https://updates.example.org/kestrova.json");
    options.currentVersion = QStringLiteral("1.0.0");
    options.backgroundIntervalSeconds = 0;
    app::UpdaterService configured(options, nullptr);
    // An updater object alone is not enough: the same options without a feed, below, must withdraw
    // the menu item.
    EXPECT_TRUE(app::MenuCommands(state, &configured).offersUpdateCheck());
    options.feed = std::nullopt;
    app::UpdaterService unconfigured(options, nullptr);
    EXPECT_FALSE(app::MenuCommands(state, &unconfigured).offersUpdateCheck());
}

TEST(TrayController, LabelTooltipAndClick) {
    auto host = std::make_shared<platform::fake::FakeStatusItemHost>();
    app::TrayController tray(host);
    EXPECT_TRUE(tray.install());
    // No reading has arrived yet, so both figures are shown as 0 and neither is left out.
    EXPECT_EQ(host->label, QString::fromUtf8("0% \u00B7 0%"));
    EXPECT_EQ(host->tooltip, "CPU 0%, memory 0%");
    EXPECT_EQ(host->symbol, "gauge");
    // Hosts read the tooltip as markup.
    EXPECT_EQ(app::TrayController::tooltipText("<b>1 alert</b> & more"), "&lt;b&gt;1 alert&lt;/b&gt; &amp; more");

    int shown = 0;
    app::WindowBridge::shared().showMain = [&shown] { ++shown; };
    // The controller has put its handlers into the host, so calling them plays the part of the
    // system reporting a click.
    host->onActivate(10, 20);
    EXPECT_EQ(shown, 1) << "without a popover a click shows the dashboard";
    QPoint at;
    // Once this is set it takes the click over completely: shown stays at 1 below.
    tray.onActivate = [&at](int x, int y) { at = QPoint(x, y); };
    host->onActivate(640, 12);
    EXPECT_EQ(at, QPoint(640, 12));
    EXPECT_EQ(shown, 1);
    // The item's menu: the summary opens the popover at the pointer, the rest run their commands.
    int toggles = 0, quits = 0;
    app::WindowBridge::shared().toggleFloating = [&toggles] { ++toggles; };
    app::WindowBridge::shared().quit = [&quits] { ++quits; };
    using Entry = platform::StatusItemHost::MenuEntry;
    host->onMenuEntry(Entry::showSummary);
    // The menu entry carries no position, so (0, 0) is passed. The click before left (640, 12)
    // here, so this also proves the handler ran again.
    EXPECT_EQ(at, QPoint(0, 0));
    host->onMenuEntry(Entry::openDashboard);
    host->onMenuEntry(Entry::floatingMonitor);
    host->onMenuEntry(Entry::quit);
    // Only openDashboard added to the one click from before; the summary entry did not show the
    // window.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(quits, 1);
    app::WindowBridge::shared() = app::WindowBridge{};

    auto none = std::make_shared<platform::fake::FakeStatusItemHost>();
    // Has to be set before install(), which reports failure when the host offers no place for an
    // item.
    none->available = false;
    app::TrayController without(none);
    EXPECT_FALSE(without.install());
}

// The drawings behind IconPixmap: both tray sizes, the gauge in grey and the warning in orange, fully
// opaque where drawn (hosts show the words as they are, without premultiplying).
TEST(TrayController, IconPixmapsDrawTheSymbolAtTheTraySizes) {
    // Collects the fully opaque colours only. Partly transparent pixels, such as softened edges,
    // are left out, so a drawing in one colour gives a set of one.
    const auto colours = [](const platform::StatusIconPixmap& p) {
        QSet<quint32> opaque;
        for (const quint32 argb : p.pixels)
            if (qAlpha(argb) == 255) opaque.insert(argb);
        return opaque;
    };
    struct Case {
        const char* symbol;
        quint32 colour;
    } cases[] = {{"gauge", 0xFF8E8E93}, {"exclamationmark.triangle.fill", 0xFFFF9F0A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QList<platform::StatusIconPixmap> pixmaps = app::TrayController::iconPixmaps(c.symbol);
        // Stops the test here if the count is wrong, since the loop below indexes both entries.
        ASSERT_EQ(pixmaps.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The smaller size comes first.
            const int size = i == 0 ? 22 : 44;
            EXPECT_EQ(pixmaps[i].width, size);
            EXPECT_EQ(pixmaps[i].height, size);
            ASSERT_EQ(pixmaps[i].pixels.size(), size * size);
            EXPECT_EQ(colours(pixmaps[i]), QSet<quint32>{c.colour}) << "one colour, drawn solid";
            EXPECT_EQ(qAlpha(pixmaps[i].pixels.first()), 0) << "a clear corner";
        }
    }
    EXPECT_NE(app::TrayController::iconPixmaps("gauge")[0].pixels,
              app::TrayController::iconPixmaps("exclamationmark.triangle.fill")[0].pixels);
    // An unknown symbol gives no pixmaps at all, not blank ones.
    EXPECT_TRUE(app::TrayController::iconPixmaps("no.such.symbol").isEmpty());

    auto host = std::make_shared<platform::fake::FakeStatusItemHost>();
    app::TrayController tray(host);
    // install() is not called in this part: the constructor alone already hands the gauge to the
    // host.
    EXPECT_EQ(host->pixmaps, app::TrayController::iconPixmaps("gauge")) << "from the start";
}

// The popover opens under the click, above it at the bottom of the screen, and never past an edge.
TEST(PopoverHost, PlacementStaysOnTheScreen) {
    const QRect screen(0, 0, 1400, 900);
    const QSize size(322, 500);
    // Centred under the click with a gap of 4: x = 700 - 322 / 2 = 539, y = 20 + 4 = 24.
    EXPECT_EQ(app::PopoverHost::placement(QPoint(700, 20), size, screen), QPoint(539, 24));
    // Centring would give x = 1229, past the last position that fits, 1400 - 322 = 1078.
    EXPECT_EQ(app::PopoverHost::placement(QPoint(1390, 10), size, screen), QPoint(1078, 14));
    // Centring gives a negative x, so 0. Below the click it would end at 890 + 4 + 500 = 1394,
    // past 900, so it goes above: 890 - 4 - 500 = 386.
    EXPECT_EQ(app::PopoverHost::placement(QPoint(5, 890), size, screen), QPoint(0, 386));
    // A screen smaller than the popover: its top-left corner wins.
    EXPECT_EQ(app::PopoverHost::placement(QPoint(50, 50), size, QRect(100, 100, 200, 200)), QPoint(100, 100));
}

// The sidebar draws every section's symbol through the kit's one table; a name it lacks draws nothing.
TEST(SidebarSymbols, EverySectionHasADrawing) {
    // Goes through all sections, so a new one whose symbol has no drawing fails here by name
    // instead of leaving a gap in the sidebar.
    for (const kestrova::app::NavItem& item : kestrova::app::NavItem::allCases())
        EXPECT_TRUE(kestrova::ui::iconFor(item.symbol()).has_value()) << item.symbol().toStdString();
}
