// The program's real service container behind its real windows: every section page, the tray popover,
// the floating panel's pages and the dialogs a page opens, loaded offscreen over the services the
// program makes. Fails on any QML warning and on a service input a view is left without, then checks per
// seam one figure that only the real service behind it can deliver.
#include "alerts/AdvisorEngine.h"
#include "app/ActivationPolicy.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/NavItem.h"
#include "app/dashboard/DashboardHost.h"
#include "app/dashboard/FloatingPanelHost.h"
#include "app/dashboard/MonitorSurfaceModifier.h"
#include "app/dashboard/PopoverHost.h"
#include "app/dashboard/ServiceEnvironment.h"
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "hardware/SensorsMonitor.h"
#include "onboarding/OnboardingService.h"
#include "platform/Port.h"
#include "platform/SensorSource.h"
#include "platform/linux/HwmonSensorSource.h"
#include "platform/fake/FakeFileManager.h"
#include "platform/FileManager.h"
#include "QtPrinters.h"
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace kestrova;

// What a QML warning looks like, whichever way it reaches us (the engine's list or the message log).
bool isQmlWarning(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "is not defined|TypeError|ReferenceError|Unable to assign|is not installed|Binding loop|binding loop|"
        "Polish loop|polish loop|Cannot read property|Cannot assign|Failed to load|module .* not found|"
        "Could not load|is not a type|Cannot call method"));
    return pattern.match(text).hasMatch();
}

QStringList* logSink = nullptr;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (logSink && type >= QtWarningMsg && isQmlWarning(message)) logSink->append(message);
    if (previousHandler) previousHandler(type, context, message);
}

// Every object under a window: the items by their visual tree (a Loader's page is a visual child, not
// always an object child) and each item's own object children (models, dialogs).
void collect(QObject* object, QList<QObject*>& out) {
    if (!object || out.contains(object)) return;
    out.append(object);
    for (QObject* child : object->children()) collect(child, out);
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems()) collect(child, out);
}

QList<QObject*> objectsOf(QQuickWindow* window) {
    QList<QObject*> out;
    collect(window, out);
    collect(window->contentItem(), out);
    return out;
}

template <typename T> T* findOf(QQuickWindow* window, const char* className = nullptr) {
    for (QObject* o : objectsOf(window)) {
        if (className ? qstrcmp(o->metaObject()->className(), className) == 0 : qobject_cast<T*>(o) != nullptr)
            return static_cast<T*>(o);
    }
    return nullptr;
}

QObject* findByName(QQuickWindow* window, const QString& name) {
    for (QObject* o : objectsOf(window))
        if (o->objectName() == name) return o;
    return nullptr;
}

// The property names under which views take one of the container's services, beside the container's
// own field names.
const QHash<QString, QString>& serviceAliases() {
    static const QHash<QString, QString> aliases{
        {QStringLiteral("ledger"), QStringLiteral("tokens")},   {QStringLiteral("cleaner"), QStringLiteral("memoryCleaner")},
        {QStringLiteral("watchdog"), QStringLiteral("health")}, {QStringLiteral("history"), QStringLiteral("metricHistory")},
        {QStringLiteral("engine"), QStringLiteral("benchmarks")}};
    return aliases;
}

// Inputs a view leaves null on purpose, with the reason.
const QHash<QString, QString>& deliberatelyNull() {
    static const QHash<QString, QString> inputs{
        // The process lists of CPU and Cores share the view of Memory's list, which alone reports a boost.
        {QStringLiteral("kestrova::overview::MemoryCleanerOutcome.cleaner"), QStringLiteral("only the memory list")}};
    return inputs;
}

// "Class.property" for every service input of a view left null, where the container has that service.
QStringList nullServiceInputs(QQuickWindow* window, const app::ServiceEnvironment& env) {
    QStringList out;
    const QStringList names = app::ServiceEnvironment::serviceNames();
    for (QObject* o : objectsOf(window)) {
        const QMetaObject* meta = o->metaObject();
        if (o == &env) continue;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!p.isWritable() || !(p.metaType().flags() & QMetaType::PointerToQObject)) continue;
            const QString name = QString::fromLatin1(p.name());
            const QString service = serviceAliases().value(name, name);
            if (!names.contains(service)) continue;
            if (!env.property(service.toLatin1().constData()).value<QObject*>()) continue;
            const QString input = QString::fromLatin1(meta->className()) + QLatin1Char('.') + name;
            if (!p.read(o).value<QObject*>() && !deliberatelyNull().contains(input)) out.append(input);
        }
    }
    out.removeDuplicates();
    return out;
}

void settle(int ms) { QTest::qWait(ms); }

class WiredSections : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The sensors read a laptop's tree with two fans, the same on every machine.
        sensorPort = std::make_unique<platform::ScopedPort<platform::SensorSource>>(
            std::make_shared<platform::linux_::HwmonSensorSource>(test::fixture("hwmon-laptop-fans")));
        defaults = std::make_unique<core::UserDefaults>(test::tempRoot() + "/wired-sections.json");
        for (core::UserDefaults* store : {defaults.get(), &core::UserDefaults::standard()}) {
            store->setValue(app::LegalService::versionKey, app::LegalService::currentVersion);
            store->setValue(onboarding::OnboardingService::briefKey, onboarding::UserBrief{{}, {}, true, true}.encode());
        }
        services = std::make_unique<app::AppServices>(*defaults);
        services->start();
        logSink = &warnings;
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    static void TearDownTestSuite() {
        qInstallMessageHandler(previousHandler);
        logSink = nullptr;
        services->stopAllMonitors();
        app::MonitorSurfaceModifier::setDemandHook({});
        services.reset();
        defaults.reset();
        sensorPort.reset();
    }
    void SetUp() override { warnings.clear(); }

    static void sink(const QList<QQmlError>& errors) {
        for (const QQmlError& e : errors) warnings.append(e.toString());
    }
    // The warnings since the last look, and none after.
    static QString takeWarnings() {
        const QString text = warnings.join(QLatin1Char('\n'));
        warnings.clear();
        return text;
    }
    // Two passes of the system monitor.
    static void twoSamplingPasses() {
        QSignalSpy passes(&services->monitor(), &core::SystemMonitor::snapshotChanged);
        for (int i = 0; i < 2; ++i)
            if (passes.count() <= i) passes.wait(8000);
    }

    static inline std::unique_ptr<platform::ScopedPort<platform::SensorSource>> sensorPort;
    static inline std::unique_ptr<core::UserDefaults> defaults;
    static inline std::unique_ptr<app::AppServices> services;
    static inline QStringList warnings;
};

TEST_F(WiredSections, EverySectionLoadsCleanAndHoldsTheServicesOfItsName) {
    app::DashboardHost host(*services, nullptr);
    host.onWarnings = &WiredSections::sink;
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr) << takeWarnings().toStdString();
    window->resize(1100, 720);
    window->show();
    for (const app::NavItem item : app::NavItem::allCases()) {
        SCOPED_TRACE(item.rawValue().toStdString());
        services->appState().setSelection(item);
        settle(250);
        if (item == app::NavItem::rig) twoSamplingPasses();
        EXPECT_EQ(takeWarnings(), QString()) << "QML warnings on " << item.rawValue().toStdString();
        EXPECT_EQ(nullServiceInputs(window, host.environment()).join(QStringLiteral(", ")), QString());
    }
    EXPECT_EQ(takeWarnings(), QString());
}

// Whether `o` is a dialog or sheet (Dialog, Popup) or a platform dialog (FileDialog, FolderDialog), by its
// classes; tool tips and menus are no dialog.
bool isDialog(const QObject* o) {
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
        if (qstrcmp(m->className(), "QQuickToolTip") == 0 || qstrcmp(m->className(), "QQuickMenu") == 0) return false;
        if (qstrcmp(m->className(), "QQuickPopup") == 0 || qstrcmp(m->className(), "QQuickAbstractDialog") == 0) return true;
    }
    return false;
}

// Every dialog and sheet a page holds opens and closes without a QML warning: what one reads only while it
// shows (a confirmation's figures, the force quit prompt's application, a picker's start folder) is read here.
TEST_F(WiredSections, EveryDialogAPageCanOpenLoadsClean) {
    app::DashboardHost host(*services, nullptr);
    host.onWarnings = &WiredSections::sink;
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    window->resize(1100, 720);
    window->show();
    QStringList opened;
    QSet<QObject*> seen;
    for (const app::NavItem item : app::NavItem::allCases()) {
        SCOPED_TRACE(item.rawValue().toStdString());
        services->appState().setSelection(item);
        settle(200);
        takeWarnings();
        // Held weakly: a dialog, or one after it in the list, may be gone once another has opened and closed.
        QList<QPointer<QObject>> found;
        for (QObject* object : objectsOf(window))
            found << object;
        for (const QPointer<QObject>& dialog : found) {
            if (!dialog || !isDialog(dialog) || seen.contains(dialog)) continue;
            seen.insert(dialog);
            const QString name = item.rawValue() + QLatin1Char(' ') + QString::fromLatin1(dialog->metaObject()->className());
            QMetaObject::invokeMethod(dialog, "open");
            settle(150);
            EXPECT_EQ(takeWarnings(), QString()) << "opening " << name.toStdString();
            if (!dialog) continue; // let go while it was open, with the page that held it
            QMetaObject::invokeMethod(dialog, dialog->metaObject()->indexOfMethod("reject()") >= 0 ? "reject" : "close");
            settle(50);
            EXPECT_EQ(takeWarnings(), QString()) << "closing " << name.toStdString();
            opened << name;
        }
    }
    // The dialogs this test must reach: the force quit prompt, the cleaners' confirmations, the folder
    // pickers of the AI usage settings and the diagnostics' export.
    const QString all = opened.join(QLatin1Char('\n'));
    for (const char* expected : {"memory ForceQuitDialog", "cache ", "uninstall ", "settings QQuickFolderDialog",
                                 "settings QQuickFileDialog"})
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << " among\n" << all.toStdString();
}

// This Computer lists what the advisor found, its Scan button starts the advisor's scan, and the day's
// objectives offer the optimize row once there is advice.
TEST_F(WiredSections, ThisComputerShowsTheAdvisorsSuggestions) {
    alerts::AdvisorEngine& advisor = services->advisor();
    // Deterministic and quick: two storage advice, nothing to wait for.
    alerts::AdvisorInputs& in = advisor.inputs();
    in.cacheScanning = [] { return false; };
    in.sleep = [](double, std::function<void()> done) { done(); };
    in.refreshAppDisks = [](std::function<void()> done) { done(); };
    in.refreshLaunchItems = [](std::function<void()> done) { done(); };
    in.unusedApps = [](const QList<core::AppDiskUsage>&, const QSet<QString>&, qint64) {
        return QList<storage::AppUsageScanner::UnusedApp>{};
    };
    in.storageProviders.clear();
    for (const char* id : {"wired-a", "wired-b"}) {
        const QString name = QString::fromLatin1(id);
        in.storageProviders.append([name] {
            core::Advice a;
            a.id = name;
            a.icon = QStringLiteral("trash");
            a.title = QStringLiteral("Advice ") + name;
            a.detail = QStringLiteral("From the wiring test");
            a.impactBytes = 4u << 20;
            return QtFuture::makeReadyFuture(std::optional<core::Advice>(a));
        });
    }

    services->appState().setSelection(app::NavItem::rig);
    app::DashboardHost host(*services, nullptr);
    host.onWarnings = &WiredSections::sink;
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    window->show();
    settle(250);
    QObject* view = findByName(window, QStringLiteral("rigView"));
    ASSERT_NE(view, nullptr);
    QObject* figures = view->property("model").value<QObject*>();
    QObject* board = view->property("board").value<QObject*>();
    ASSERT_NE(figures, nullptr);
    ASSERT_NE(board, nullptr);

    QSignalSpy scanning(&advisor, &alerts::AdvisorEngine::isScanningChanged);
    QMetaObject::invokeMethod(figures, "startScan");
    ASSERT_TRUE(scanning.count() > 0 || scanning.wait(3000)) << "the Scan button starts the advisor's scan";
    for (int i = 0; i < 100 && advisor.isScanning(); ++i) settle(100);
    ASSERT_FALSE(advisor.isScanning());
    ASSERT_GE(advisor.adviceCount(), 2);
    settle(50);
    EXPECT_EQ(figures->property("suggestions").toList().size(), std::min(4, advisor.adviceCount()));
    bool optimize = false;
    for (const QVariant& row : board->property("rows").toList())
        optimize = optimize || row.toMap().value(QStringLiteral("id")).toString() == QLatin1String("optimize");
    EXPECT_TRUE(optimize) << "the day's objectives offer the optimize row";
    EXPECT_EQ(takeWarnings(), QString());
}

// The popover's Sensors row reads the sensors monitor's hottest reading.
TEST_F(WiredSections, ThePopoverShowsTheHottestSensor) {
    services->legal().accept();
    app::ActivationPolicy policy;
    app::AppDelegate delegate(*services, policy);
    app::PopoverHost host(*services, &delegate);
    host.onWarnings = &WiredSections::sink;
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    host.showAt(QPoint(400, 10));
    QSignalSpy polled(&services->sensors(), &hardware::SensorsMonitor::pollFinished);
    services->sensors().refresh();
    ASSERT_TRUE(polled.count() > 0 || polled.wait(5000));
    ASSERT_FALSE(services->sensors().temperatures().isEmpty()) << "the fixture tree is read";
    settle(100);
    QObject* stats = findOf<QObject>(window, "kestrova::menubar::MenuBarStatsModel");
    ASSERT_NE(stats, nullptr);
    QVariantMap sensors;
    for (const QVariant& row : stats->property("rows").toList())
        if (row.toMap().value(QStringLiteral("section")) == QLatin1String("sensors")) sensors = row.toMap();
    ASSERT_FALSE(sensors.isEmpty());
    // coretemp's "Core 1" at 86 °C is the fixture's hottest.
    EXPECT_EQ(sensors.value(QStringLiteral("value")).toString(), core::formatTemperature(86, QStringLiteral("C")));
    EXPECT_EQ(sensors.value(QStringLiteral("caption")).toString(), QStringLiteral("Hottest sensor: Core 1"));
    EXPECT_NE(sensors.value(QStringLiteral("detail")).toString(), QStringLiteral("No fan data available"));
    const app::ServiceEnvironment env(app::ServiceEnvironment::from(*services), nullptr);
    EXPECT_EQ(nullServiceInputs(window, env).join(QStringLiteral(", ")), QString());
    host.hide();
    EXPECT_EQ(takeWarnings(), QString());
}

// Both pages of the floating panel load over the real services.
TEST_F(WiredSections, TheFloatingPanelsPagesLoadClean) {
    app::FloatingPanelHost host(*services, nullptr, &WiredSections::sink);
    host.present();
    QQuickWindow* window = host.quickWindow();
    ASSERT_NE(window, nullptr);
    QObject* figures = findOf<QObject>(window, "kestrova::menubar::FloatingMonitorModel");
    ASSERT_NE(figures, nullptr);
    for (const char* page : {"monitor", "benchmark", "monitor"}) {
        SCOPED_TRACE(page);
        figures->setProperty("pageRaw", QString::fromLatin1(page));
        settle(250);
        EXPECT_EQ(takeWarnings(), QString());
    }
    host.orderOut();
}

// The diagnostics' "Export report…" is a save dialog in the home that writes the report where asked.
TEST_F(WiredSections, TheDiagnosticsExportSavesAReportIntoTheHome) {
    services->appState().setSelection(app::NavItem::settings);
    app::DashboardHost host(*services, nullptr);
    host.onWarnings = &WiredSections::sink;
    QQuickWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    window->show();
    settle(250);
    QObject* dialog = findOf<QObject>(window, "QQuickFileDialog");
    ASSERT_NE(dialog, nullptr);
    auto* button = qobject_cast<QQuickItem*>(findByName(window, QStringLiteral("exportReportButton")));
    ASSERT_NE(button, nullptr);
    QMetaObject::invokeMethod(button, "clicked");
    settle(300);
    ASSERT_EQ(takeWarnings(), QString()) << "the dialog and every module it needs load";
    EXPECT_TRUE(dialog->property("visible").toBool());
    const QUrl home = QUrl::fromLocalFile(QDir::homePath());
    EXPECT_EQ(dialog->property("currentFolder").toUrl().adjusted(QUrl::StripTrailingSlash), home);
    EXPECT_EQ(dialog->property("acceptLabel").toString(), QStringLiteral("Save"));
    // Accepting the name it offers writes the report into the home and shows it in the file browser.
    auto files = std::make_shared<platform::fake::FakeFileManager>();
    platform::ScopedPort<platform::FileManager> filePort(files);
    const QUrl offered = dialog->property("selectedFile").toUrl();
    EXPECT_EQ(QFileInfo(offered.toLocalFile()).absolutePath(), QDir::homePath());
    EXPECT_TRUE(offered.fileName().endsWith(QLatin1String(".txt"))) << offered.toString().toStdString();
    QMetaObject::invokeMethod(dialog, "accept");
    settle(100);
    ASSERT_EQ(files->shown.size(), 1);
    const QFileInfo written(files->shown.first().toLocalFile());
    EXPECT_EQ(written.absolutePath(), QDir::homePath());
    EXPECT_TRUE(written.isFile());
    EXPECT_GT(written.size(), 0);
    EXPECT_EQ(takeWarnings(), QString());

    // Opened again, the keyboard is in the name field, and Return saves under the name typed there.
    QMetaObject::invokeMethod(button, "clicked");
    settle(300);
    ASSERT_TRUE(dialog->property("visible").toBool());
    auto* field = qobject_cast<QQuickItem*>(findByName(window, QStringLiteral("fileNameTextField")));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus());
    field->setProperty("text", QStringLiteral("typed-report.txt"));
    QTest::keyClick(window, Qt::Key_Return);
    settle(200);
    EXPECT_FALSE(dialog->property("visible").toBool());
    ASSERT_EQ(files->shown.size(), 2) << "a typed name comes back as a bare path, which must still be saved";
    EXPECT_EQ(files->shown.last().toLocalFile(), QDir::home().filePath(QStringLiteral("typed-report.txt")));
    EXPECT_TRUE(QFileInfo(QDir::home().filePath(QStringLiteral("typed-report.txt"))).isFile());
    EXPECT_EQ(takeWarnings(), QString());
}

} // namespace
