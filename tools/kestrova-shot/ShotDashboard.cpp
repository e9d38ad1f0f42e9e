#include "ShotDashboard.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/NavItem.h"
#include "alerts/AdvisorEngine.h"
#include "alerts/AlertCenter.h"
#include "benchmark/BenchmarkEngine.h"
#include "app/dashboard/DashboardHost.h"
#include "cleanup/CacheManager.h"
#include "core/CacheItemVerdict.h"
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "onboarding/OnboardingService.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "platform/fake/FakeServiceBrowser.h"
#include "platform/Port.h"
#include "platform/SensorSource.h"
#include "platform/fake/FakeTrash.h"
#include "platform/linux/HwmonSensorSource.h"
#include "progression/RigProgress.h"
#include "StorageShot.h"
#include "AIUsageShot.h"
#include "platform/linux/XdgInstalledApps.h"
#include "platform/linux/XdgUserFolders.h"

#include <QDir>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QQuickItem>
#include <memory>
#include <QQuickWindow>
#include <QTimer>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace kestrova::shot {
namespace {

// Pages that a Loader builds are visual children, not always object children, of the window's items.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// Past both gates, unless a --settings says otherwise: the agreement accepted and the welcome done.
void passTheGates(core::UserDefaults& defaults) {
    if (!defaults.contains(app::LegalService::versionKey))
        defaults.setValue(app::LegalService::versionKey, app::LegalService::currentVersion);
    if (!defaults.contains(onboarding::OnboardingService::briefKey))
        defaults.setValue(onboarding::OnboardingService::briefKey, onboarding::UserBrief{{}, {}, true, true}.encode());
}

// `settled`, when given, runs once the monitors have sampled, before the window is grabbed.
QImage renderSection(const app::NavItem section, ShotOptions& options, int networkPane = 0,
                     const std::function<void(app::AppServices&, QQuickWindow*)>& settled = {}) {
    // The dashboard itself, not the agreement or the welcome, unless a --settings says otherwise.
    passTheGates(core::UserDefaults::standard());

    app::AppServices& services = app::AppServices::shared();
    services.start();
    services.appState().setSelection(section);
    app::DashboardHost host(services, nullptr);
    host.onWarnings = [&options](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) options.qmlWarnings.append(w.toString());
    };
    QQuickWindow* window = host.window();
    if (!window) return {};
    window->resize(options.size.isValid() ? options.size : QSize(1100, 700));
    // The program's delegate tells the coordinator when a titled window is on screen; here the one
    // window is, so the section's own demand counts as it does in the program.
    services.setWindowsVisibleProvider([window] { return window->isVisible(); });
    window->show();
    services.coordinator().refreshWindowVisibility();
    // Let the monitors sample and the views settle.
    QEventLoop loop;
    // The network monitor's rates need a second sample, and so does the tracer, which reads them.
    const bool needsRates = section == app::NavItem::network || section == app::NavItem::tracer;
    QTimer::singleShot(needsRates ? 7000 : 3000, &loop, &QEventLoop::quit);
    if (networkPane > 0)
        QTimer::singleShot(1500, window, [window, networkPane] {
            if (QQuickItem* view = findItem(window->contentItem(), QStringLiteral("networkView")))
                view->setProperty("pane", networkPane);
        });
    if (settled) {
        QTimer::singleShot(2000, window, [&services, window, &settled] { settled(services, window); });
    }
    loop.exec();
    // A benchmark run the settled step started is waited out, then the page is given a moment to draw.
    while (services.benchmarks().isRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    const QImage image = inspectAndGrab(window, options);
    services.stopAllMonitors();
    services.setWindowsVisibleProvider({});
    return image;
}

// A cache home of the tool's own, under the current folder (under /tmp every item would take the temp
// folder's grades), with a scratch folder holding a live socket: every grade appears. Returns the
// socket's descriptor, for the caller to close.
int seedCacheHome(const QString& home, cleanup::CacheLocations& locations) {
    const QList<std::pair<QString, int>> items = {
        {QStringLiteral(".cache/thumbnails/"), 2400}, {QStringLiteral(".cache/pip/"), 1800},
        {QStringLiteral(".cache/fontconfig/"), 300},  {QStringLiteral(".cache/fontconfig/.uuid"), 1},
        {QStringLiteral(".cache/fontconfig/sub/"), 60},  {QStringLiteral(".cache/evolution.db"), 200},
        {QStringLiteral(".cache/Cookies"), 40},       {QStringLiteral(".cache/mesa_shader_cache/"), 900},
        {QStringLiteral(".cache/.hidden-state"), 50}, {QStringLiteral("var-cache/apt/"), 600},
        {QStringLiteral("tmp/old-build.log"), 120},   {QStringLiteral("tmp/tmux-1000/"), 4}};
    const qint64 old = QDateTime::currentDateTimeUtc().addDays(-12).toSecsSinceEpoch();
    for (const auto& [name, kib] : items) {
        QString path = home + QLatin1Char('/') + name;
        const bool folder = path.endsWith(QLatin1Char('/'));
        QDir().mkpath(folder ? path : path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(folder ? path + QStringLiteral("data") : path);
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(kib * 1024, 'x'));
    }
    // Dated once everything is written, so a folder's own time is not that of its last new child.
    for (const auto& item : items) {
        const struct timeval times[2] = {{old, 0}, {old, 0}};
        ::utimes(QFile::encodeName(QDir::cleanPath(home + QLatin1Char('/') + item.first)).constData(), times);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(home + QStringLiteral("/tmp/tmux-1000/default"));
    if (socketPath.size() < qsizetype(sizeof address.sun_path)) {
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    locations.home = home;
    locations.cacheHome = home + QStringLiteral("/.cache");
    locations.systemCache = home + QStringLiteral("/var-cache");
    locations.tempDir = home + QStringLiteral("/tmp");
    locations.tempFolders = {home + QStringLiteral("/tmp")};
    return fd;
}

QImage renderCacheSection(ShotOptions& options, const QString& inspected = {}) {
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/cache-section-shot-XXXXXX"));
    if (!base.isValid()) return {};
    cleanup::CacheLocations locations;
    const int fd = seedCacheHome(base.path(), locations);
    // The services read the agreement's state when they are built, which happens here.
    passTheGates(core::UserDefaults::standard());
    app::AppServices::shared().cache().setLocations([locations] { return locations; });
    core::setTemporaryRoots(core::temporaryRoots() +
                            QStringList{locations.tempDir.toLower() + QLatin1Char('/')});
    const QString inspectedId = inspected.isEmpty() ? QString() : locations.cacheHome + QLatin1Char('/') + inspected;
    const QImage image = renderSection(app::NavItem::cache, options, 0, [inspectedId](app::AppServices&, QQuickWindow* window) {
        // Every grade listed and a selection, so the summary's selection line shows.
        if (QQuickItem* view = findItem(window->contentItem(), QStringLiteral("cacheCleaner")))
            if (QObject* model = view->property("model").value<QObject*>()) {
                model->setProperty("ceiling", 3);
                QMetaObject::invokeMethod(model, "selectRebuilds");
                if (!inspectedId.isEmpty()) QMetaObject::invokeMethod(model, "inspect", Q_ARG(QString, inspectedId));
            }
    });
    ::close(fd);
    core::setTemporaryRoots(std::nullopt);
    return image;
}

// A first run in the home the tool runs in (a fresh XDG home in the tests): the agreement, the welcome's
// questions, the guided first clean over a cache home of the tool's own after "Continue" with "space"
// and "code" chosen, the card once the rebuilding caches have moved to the Trash, and the start section
// once its "Done" was pressed. The agreement and the welcome are passed as a user would, through the views'
// own models.
QImage renderFirstRun(ShotOptions& options, int stage) {
    QTemporaryDir base(QDir::currentPath() + QStringLiteral("/first-run-shot-XXXXXX"));
    if (!base.isValid()) return {};
    cleanup::CacheLocations locations;
    const int fd = seedCacheHome(base.path(), locations);
    app::AppServices& services = app::AppServices::shared();
    services.cache().setLocations([locations] { return locations; });
    core::setTemporaryRoots(core::temporaryRoots() +
                            QStringList{locations.tempDir.toLower() + QLatin1Char('/')});
    if (stage >= 4) seedStorageHome();
    // The shot may run as the superuser, who may move nothing; what moves here is the tool's own cache home.
    platform::installPort<platform::UserIdentity>(std::make_shared<platform::fake::FakeUserIdentity>(1000));
    services.start();
    app::DashboardHost host(services, nullptr);
    host.onWarnings = [&options](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) options.qmlWarnings.append(w.toString());
    };
    QQuickWindow* window = host.window();
    if (!window) return {};
    window->resize(options.size.isValid() ? options.size : QSize(1100, 700));
    services.setWindowsVisibleProvider([window] { return window->isVisible(); });
    window->show();
    services.coordinator().refreshWindowVisibility();
    QEventLoop loop;
    auto after = [window](int ms, std::function<void()> step) { QTimer::singleShot(ms, window, std::move(step)); };
    auto flowOf = [window](const char* item, const char* property) -> QObject* {
        QQuickItem* view = findItem(window->contentItem(), QString::fromLatin1(item));
        return view ? view->property(property).value<QObject*>() : nullptr;
    };
    if (stage >= 1) after(800, [&services] { services.legal().accept(); });
    if (stage >= 2)
        after(1600, [flowOf] {
            if (QObject* welcome = flowOf("welcome", "flow")) {
                QMetaObject::invokeMethod(welcome, "toggleWorry", Q_ARG(QString, QStringLiteral("space")));
                QMetaObject::invokeMethod(welcome, "toggleUse", Q_ARG(QString, QStringLiteral("code")));
                QMetaObject::invokeMethod(welcome, "continueSetup");
            }
        });
    if (stage >= 3) {
        after(3200, [flowOf] {
            if (QObject* card = flowOf("guidedPassCard", "flow")) QMetaObject::invokeMethod(card, "move");
        });
    }
    if (stage >= 4)
        after(6000, [flowOf] {
            if (QObject* welcome = flowOf("welcome", "flow")) QMetaObject::invokeMethod(welcome, "finishGuidedPass");
        });
    QTimer::singleShot(stage >= 4 ? 8500 : stage == 3 ? 6000 : 3500, &loop, &QEventLoop::quit);
    loop.exec();
    const QImage image = inspectAndGrab(window, options);
    services.stopAllMonitors();
    services.setWindowsVisibleProvider({});
    ::close(fd);
    core::setTemporaryRoots(std::nullopt);
    return image;
}

} // namespace

void passDashboardGates() {
    passTheGates(core::UserDefaults::standard());
}

QImage renderDashboardSection(const app::NavItem section, ShotOptions& options,
                              const std::function<void(app::AppServices&, QQuickWindow*)>& settled) {
    return renderSection(section, options, 0, settled);
}

QList<ShotPage> dashboardPages() {
    QList<ShotPage> pages;
    for (const app::NavItem item : app::NavItem::sidebarOrder()) {
        pages.append({item.rawValue(), QStringLiteral("the dashboard on %1").arg(item.title()),
                      [item](ShotOptions& options) {
                          // Storage over a seeded home, never a measurement of the real one.
                          if (item == app::NavItem::storage) seedStorageHome();
                          // Benchmark after real runs on this machine: the two memory kinds, then the
                          // whole suite, so the history has two runs and the outcome a rank.
                          if (item == app::NavItem::benchmark)
                              return renderSection(item, options, 0, [](app::AppServices& services, QQuickWindow*) {
                                  auto& engine = services.benchmarks();
                                  engine.run({benchmark::BenchmarkKind::memoryBandwidth, benchmark::BenchmarkKind::memoryLatency});
                                  auto second = std::make_shared<QMetaObject::Connection>();
                                  *second = QObject::connect(&engine, &benchmark::BenchmarkEngine::isRunningChanged, &engine,
                                                             [&engine, second] {
                                                                 if (engine.isRunning()) return;
                                                                 QObject::disconnect(*second);
                                                                 engine.run({});
                                                             });
                              });
                          return renderSection(item, options);
                      }});
    }
    // The Fleet section with a loopback peer: a second fleet server in this process, listed and resolved to
    // 127.0.0.1 by a stand-in browser, beside a computer that offers only SSH and file sharing.
    pages.append({QStringLiteral("fleet-peer"),
                  QStringLiteral("the dashboard on Fleet polling a loopback peer and listing an SSH-only computer"),
                  [](ShotOptions& options) {
                      auto browser = std::make_shared<platform::fake::FakeServiceBrowser>();
                      auto resolver = std::make_shared<platform::fake::FakeServiceResolver>();
                      platform::installPort<platform::ServiceBrowser>(browser);
                      platform::installPort<platform::ServiceResolver>(resolver);
                      const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
                      // The older plain setting serves as the stored token without a keyring.
                      core::UserDefaults::standard().setValue(QStringLiteral("fleetToken"), token);
                      auto* peer = new fleet::FleetBroadcaster(qApp);
                      peer->start(0, token, [] {
                          fleet::FleetSnapshot s;
                          s.machineID = QStringLiteral("5C1E0D1A-0000-4000-8000-00000000BEEF");
                          s.name = QStringLiteral("workbench");
                          s.model = QStringLiteral("ThinkCentre M90q");
                          s.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
                          s.uptimeSeconds = 93784;
                          s.cpuPercent = 23.4;
                          s.memoryUsedBytes = 9ull << 30;
                          s.memoryTotalBytes = 16ull << 30;
                          s.memoryPressureLevel = 2;
                          s.diskUsedBytes = 310ull << 30;
                          s.diskTotalBytes = 512ull << 30;
                          s.networkInBytesPerSecond = 184000;
                          s.networkOutBytesPerSecond = 21000;
                          s.cpuTemperatureCelsius = 48.5;
                          s.processCount = 287;
                          s.capturedAt = QDateTime::currentDateTimeUtc();
                          return s;
                      });
                      resolver->table.insert(QStringLiteral("workbench"),
                                             {QHostAddress::LocalHost, static_cast<quint16>(peer->boundPort())});
                      return renderSection(app::NavItem::fleet, options, 0,
                                           [browser](app::AppServices& services, QQuickWindow*) {
                          using platform::fake::FakeServiceBrowser;
                          browser->list(QStringLiteral("_kestrova._tcp"),
                                        {FakeServiceBrowser::service(QStringLiteral("workbench"), QStringLiteral("_kestrova._tcp"))});
                          browser->list(QStringLiteral("_ssh._tcp"),
                                        {FakeServiceBrowser::service(QStringLiteral("workbench"), QStringLiteral("_ssh._tcp")),
                                         FakeServiceBrowser::service(QStringLiteral("nas"), QStringLiteral("_ssh._tcp"))});
                          browser->list(QStringLiteral("_smb._tcp"),
                                        {FakeServiceBrowser::service(QStringLiteral("nas"), QStringLiteral("_smb._tcp"))});
                          services.fleet().poll();
                      });
                  }});
    // The AI usage section over a small generated corpus, with stand-in providers, connections and a
    // local server.
    pages.append({QStringLiteral("aiusage-section"),
                  QStringLiteral("the dashboard on AI & APIs over a generated corpus and stand-in providers"),
                  [](ShotOptions& options) {
                      // The gates first: seeding makes the container, which reads them once.
                      passTheGates(core::UserDefaults::standard());
                      seedAIUsage();
                      return renderSection(app::NavItem::aiusage, options);
                  }});
    // The Sensors section over a laptop's sensor tree with two fans, as no shared machine has one.
    pages.append({QStringLiteral("sensors-fixture"),
                  QStringLiteral("the dashboard on Sensors over the laptop sensor fixture (tests/fixtures)"),
                  [](ShotOptions& options) {
                      platform::installPort<platform::SensorSource>(std::make_shared<platform::linux_::HwmonSensorSource>(
                          QStringLiteral(KESTROVA_SHOT_FIXTURES "/hwmon-laptop-fans")));
                      return renderSection(app::NavItem::sensors, options);
                  }});
    // The dashboard with its alert banners raised from this machine's own figures: the warning level at
    // 1 % makes its memory and CPU use an alert, and three evaluations give the CPU check its three.
    pages.append({QStringLiteral("dashboard-alert"),
                  QStringLiteral("the dashboard on Overview with alerts raised from this machine's figures"),
                  [](ShotOptions& options) {
                      core::UserDefaults::standard().setValue(QStringLiteral("alertWarnPercent"), 1);
                      return renderSection(app::NavItem::overview, options, 0, [](app::AppServices& services, QQuickWindow*) {
                          for (int i = 0; i < 3; ++i) services.alerts().tick();
                      });
                  }});
    // This Computer after a scan of the advisor over this machine, with two storage advice of known size
    // beside what it finds here.
    pages.append({QStringLiteral("rig-suggestions"),
                  QStringLiteral("the dashboard on This Computer listing the advisor's suggestions after a scan"),
                  [](ShotOptions& options) {
                      return renderSection(app::NavItem::rig, options, 0, [](app::AppServices& services, QQuickWindow*) {
                          alerts::AdvisorInputs& in = services.advisor().inputs();
                          in.cacheScanning = [] { return false; };
                          in.sleep = [](double, std::function<void()> done) { done(); };
                          const QList<std::tuple<QString, QString, QString, quint64>> found{
                              {QStringLiteral("storage.trash"), QStringLiteral("trash"), QStringLiteral("Empty the Trash"), 1536ull << 20},
                              {QStringLiteral("storage.downloads"), QStringLiteral("arrow.down.circle"),
                               QStringLiteral("Old files in Downloads"), 820ull << 20}};
                          in.storageProviders.clear();
                          for (const auto& [id, icon, title, bytes] : found)
                              in.storageProviders.append([id, icon, title, bytes] {
                                  core::Advice a;
                                  a.id = id;
                                  a.icon = icon;
                                  a.title = title;
                                  a.detail = QStringLiteral("Found by the scan");
                                  a.impactBytes = bytes;
                                  return QtFuture::makeReadyFuture(std::optional<core::Advice>(a));
                              });
                          // What the section's Scan button asks for.
                          services.advisor().requestScan();
                      });
                  }});
    // This Computer with celebrations raised: a first scored benchmark (gold) pays its achievement and the
    // XP lifts the level, so an achievement card and a level card float top-right.
    pages.append({QStringLiteral("rig-celebration"),
                  QStringLiteral("the dashboard on This Computer with an achievement and a new level celebrated"),
                  [](ShotOptions& options) {
                      return renderSection(app::NavItem::rig, options, 0, [](app::AppServices& services, QQuickWindow*) {
                          services.rig().recordBenchmark(850);
                      });
                  }});
    // The Startup section over this machine's units and autostart entries.
    pages.append({QStringLiteral("startup-section"), QStringLiteral("the dashboard on Startup over this machine's startup items"),
                  [](ShotOptions& options) { return renderSection(app::NavItem::startup, options); }});
    // The same with two autostart entries of the user's own, one on and one off, so the Action column
    // shows its Disable and Enable buttons.
    pages.append({QStringLiteral("startup-yours"),
                  QStringLiteral("the dashboard on Startup with two autostart entries of the user's own"),
                  [](ShotOptions& options) {
                      const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart");
                      QDir().mkpath(folder);
                      const auto write = [&folder](const char* name, const QByteArray& text) {
                          QFile f(folder + QLatin1Char('/') + QLatin1String(name));
                          if (f.open(QIODevice::WriteOnly)) f.write(text);
                      };
                      write("sync-agent.desktop", "[Desktop Entry]\nType=Application\nName=Sync Agent\nExec=/usr/bin/true\n");
                      write("old-helper.desktop",
                            "[Desktop Entry]\nType=Application\nName=Old Helper\nExec=/usr/bin/false\nHidden=true\n");
                      return renderSection(app::NavItem::startup, options);
                  }});
    // The Uninstaller over a fixture home and root: an AppImage handed over (as another section hands an
    // app), beside a Flatpak and a dpkg app. The fixture is only read.
    pages.append({QStringLiteral("uninstall-section"),
                  QStringLiteral("the dashboard on Uninstaller over a fixture home with an AppImage, a Flatpak and a dpkg app"),
                  [](ShotOptions& options) {
                      const QString root = QStringLiteral(KESTROVA_SHOT_FIXTURES "/uninstall-home");
                      const QString home = root + QStringLiteral("/home");
                      platform::linux_::XdgInstalledApps::Layout layout;
                      layout.applicationDirs = {home + QStringLiteral("/.local/share/applications"),
                                                root + QStringLiteral("/usr/share/applications"),
                                                home + QStringLiteral("/.local/share/flatpak/exports/share/applications")};
                      layout.appImageDir = home + QStringLiteral("/Applications");
                      layout.home = home;
                      layout.root = root;
                      platform::installPort<platform::InstalledApps>(std::make_shared<platform::linux_::XdgInstalledApps>(layout));
                      const QByteArray homeBytes = QFile::encodeName(home);
                      platform::installPort<platform::UserFolders>(std::make_shared<platform::linux_::XdgUserFolders>(
                          [homeBytes](const char* name) { return qstrcmp(name, "HOME") == 0 ? homeBytes : QByteArray(); },
                          root));
                      // The shot may run as the superuser, who may move nothing; nothing is moved here either way.
                      platform::installPort<platform::UserIdentity>(std::make_shared<platform::fake::FakeUserIdentity>(1000));
                      return renderSection(app::NavItem::uninstall, options, 0, [home](app::AppServices& services, QQuickWindow*) {
                          services.appState().setUninstallTarget(home + QStringLiteral("/Applications/Notes-1.2.0-x86_64.AppImage"));
                      });
                  }});
    // Storage with the review sheet open on the seeded Downloads, as the section presents it: in the
    // window, under the window's palette.
    pages.append({QStringLiteral("storage-review"),
                  QStringLiteral("the dashboard on Storage with the review sheet open on a seeded Downloads folder"),
                  [](ShotOptions& options) {
                      seedStorageHome();
                      return renderSection(app::NavItem::storage, options, 0, [](app::AppServices&, QQuickWindow* window) {
                          QQuickItem* scroll = findItem(window->contentItem(), QStringLiteral("storageScroll"));
                          QObject* model = scroll && scroll->parentItem()
                                               ? scroll->parentItem()->property("model").value<QObject*>() : nullptr;
                          if (model)
                              QMetaObject::invokeMethod(model, "reviewAndReclaim",
                                                        Q_ARG(QString, qEnvironmentVariable("HOME") + QStringLiteral("/Downloads")));
                      });
                  }});
    // The Cache Cleaner over a cache home of the tool's own.
    pages.append({QStringLiteral("cache-section"), QStringLiteral("the dashboard on Cache Cleaner over a fixture cache home"),
                  [](ShotOptions& options) { return renderCacheSection(options); }});
    pages.append({QStringLiteral("cache-inspector"),
                  QStringLiteral("the dashboard on Cache Cleaner with the inspector open on a cache folder"),
                  [](ShotOptions& options) { return renderCacheSection(options, QStringLiteral("fontconfig")); }});
    // A first run, one page per step.
    const QStringList steps{QStringLiteral("agreement"), QStringLiteral("welcome"), QStringLiteral("guided-clean"),
                            QStringLiteral("moved"), QStringLiteral("start-section")};
    for (int i = 0; i < steps.size(); ++i)
        pages.append({QStringLiteral("first-run-") + steps[i],
                      QStringLiteral("a first run in the current home: %1").arg(steps[i]),
                      [i](ShotOptions& options) { return renderFirstRun(options, i); }});
    // The Network section's other tabs.
    const QStringList tabs{QStringLiteral("interfaces"), QStringLiteral("connections"), QStringLiteral("processes")};
    for (int i = 0; i < tabs.size(); ++i)
        pages.append({QStringLiteral("network-") + tabs[i], QStringLiteral("the dashboard on Network, %1 tab").arg(tabs[i]),
                      [i](ShotOptions& options) { return renderSection(app::NavItem::network, options, i + 1); }});
    return pages;
}

} // namespace kestrova::shot
