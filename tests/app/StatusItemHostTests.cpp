// The tray item on a private session bus, seen by a stand-in for the panel's StatusNotifierWatcher.
#include "core/UserDefaults.h"
#include "platform/linux/SniMenu.h"
#include "platform/linux/SniStatusItemHost.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMutex>
#include <QPoint>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using kestrova::platform::SniStatusItemHost;
using kestrova::platform::SniToolTip;

namespace {

// The watcher a panel runs. It lives on its own connection in its own thread, as the panel is another
// process: on registration it reads the item's tooltip and label back over the bus.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    // Guards the three fields below: they are written in the watcher's thread and read by the
    // test's thread.
    QMutex mutex;
    // Grows by one entry per call, so an item that registers twice shows up as two entries.
    QStringList registered;
    // Both stay empty until the item's properties have come back, so a test can wait for a
    // non-empty tooltip.
    QString tooltip, label;

    bool hostRegistered() const { return true; }

public slots:
    // QtDBus fills in the trailing QDBusMessage itself, so callers pass one string. The message
    // gives the caller's own bus address, and the properties are asked from there rather than from
    // the name in `service`.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        {
            // Held for the append alone; the bus call below runs without it.
            QMutexLocker lock(&mutex);
            registered.append(service);
        }
        // Looks up the connection that WatcherThread::run() opened under this name; it does not
        // open another.
        QDBusConnection bus = QDBusConnection(QStringLiteral("watcher"));
        QDBusMessage get = QDBusMessage::createMethodCall(message.service(), QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("GetAll"));
        get << QStringLiteral("org.kde.StatusNotifierItem");
        // Asynchronous, because an item still waiting for the answer to its registration could not
        // serve a blocking read from here.
        auto* w = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
        connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            // The watcher object is inside its own signal, so it can't be deleted on the spot.
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            // An error reply leaves the tooltip empty, and the test waiting for it times out.
            if (reply.type() != QDBusMessage::ReplyMessage) return;
            const QVariantMap props = qdbus_cast<QVariantMap>(reply.arguments().first());
            SniToolTip tip;
            // A D-Bus struct inside a variant arrives still marshalled, so it is streamed into
            // SniToolTip rather than cast.
            props.value(QStringLiteral("ToolTip")).value<QDBusArgument>() >> tip;
            // Tooltip and label change under one lock: a reader that sees the new tooltip finds
            // the matching label too.
            QMutexLocker lock(&mutex);
            tooltip = tip.title + QLatin1Char('|') + tip.description;
            label = props.value(QStringLiteral("XAyatanaLabel")).toString();
        });
    }
};

// Counts the item's NewIcon signals as a host hears them.
class IconSignals : public QObject {
    Q_OBJECT
public:
    // Needs no lock, since the object is made in the test's thread and its slot runs there while
    // events are processed.
    int count = 0;
public slots:
    void newIcon() { ++count; }
};

// Runs a FakeWatcher with an event loop of its own. A test starts it, waits until the watcher's
// bus name is taken, and at the end calls quit() and then wait(), because a QThread must not be
// destroyed while it runs.
class WatcherThread : public QThread {
public:
    // Points at a local of run(), so it is valid only while that function's event loop is alive.
    // Hold `ready` for as long as the pointer is used.
    FakeWatcher* watcher = nullptr;
    // Taken before the watcher's own mutex wherever both are needed; keep that order to rule out a
    // deadlock.
    QMutex ready;
    bool up = false;
    void run() override {
        // A named connection has its own address on the bus, unlike the shared sessionBus(), so
        // calls between it and the item really travel over the bus.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
        // QtDBus can marshal custom types only once they are registered.
        qDBusRegisterMetaType<kestrova::platform::SniPixmap>();
        qDBusRegisterMetaType<QList<kestrova::platform::SniPixmap>>();
        qDBusRegisterMetaType<SniToolTip>();
        // Made here and not in the constructor, so that it belongs to this thread and its slots
        // run in it.
        FakeWatcher w;
        // Exported before the name is claimed, so whoever sees the name also finds the object.
        bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &w,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        {
            // The name is already visible by now, so a test that waited for it may still find
            // `watcher` null for a moment.
            QMutexLocker lock(&ready);
            watcher = &w;
            up = true;
        }
        exec();
        // The connection stays open after the thread ends, so the name has to be given up
        // explicitly for the watcher to be seen leaving.
        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        // Waits for a reader that still holds the pointer, then clears it before `w` is destroyed
        // on return.
        QMutexLocker lock(&ready);
        watcher = nullptr;
    }
};

// Polls `condition` while running this thread's event loop, which the item needs to answer calls
// from the watcher's side. The condition is tested before the deadline, so one that already holds
// succeeds at once.
bool waitFor(const std::function<bool()>& condition, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the loop from spinning when no events are pending.
        QThread::msleep(5);
    }
    return true;
}

} // namespace

#ifdef KESTROVA_BINARY
// The real program, past the agreement; true when its dashboard came up within `ms`.
bool dashboardComesUpAtLaunch(int ms) {
    kestrova::core::UserDefaults::standard().setValue(QStringLiteral("legalAcceptedVersion"),
                                                      QStringLiteral("2026-11-13"));
    // The program is a separate process, so the value must have left this one's memory before it
    // starts.
    kestrova::core::UserDefaults::standard().sync();
    QProcess program;
    // Starts from this process's environment so that the program finds the same session bus as the
    // fake watcher.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Turns on the log category whose "dashboard window shown" line is searched for below.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.vond.Kestrova.dashboard.debug=true"));
    program.setProcessEnvironment(env);
    // Brings standard error into what readAll() returns, as Qt may log there.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KESTROVA_BINARY), {});
    if (!program.waitForStarted(5000)) return false;
    QByteArray output;
    QDeadlineTimer deadline(ms);
    // Searches all output so far, since the phrase can be split between two reads.
    while (!deadline.hasExpired() && !output.contains("dashboard window shown")) {
        program.waitForReadyRead(100);
        output += program.readAll();
        QCoreApplication::processEvents();
    }
    const bool shown = output.contains("dashboard window shown");
    program.terminate();
    // Lets the program leave the bus before the next test begins.
    program.waitForFinished(10000);
    return shown;
}

// No watcher runs here. The 8000 ms are an upper limit: the helper returns as soon as the log line
// appears.
TEST(TrayLaunch, WithoutATrayTheDashboardOpensAtLaunch) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    EXPECT_TRUE(dashboardComesUpAtLaunch(8000));
}

TEST(TrayLaunch, WithATrayTheProgramStartsInIt) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    WatcherThread thread;
    thread.start();
    // The watcher must be on the bus before the program starts, or the launch would look like one
    // without a tray.
    ASSERT_TRUE(waitFor([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.StatusNotifierWatcher"));
    }));
    // A false result takes the full 6000 ms, which also gives the program time to register its
    // item.
    EXPECT_FALSE(dashboardComesUpAtLaunch(6000));
    {
        QMutexLocker lock(&thread.ready);
        ASSERT_TRUE(thread.watcher);
        QMutexLocker inner(&thread.watcher->mutex);
        EXPECT_EQ(thread.watcher->registered.size(), 1) << "the program's item registered with the tray";
    }
    thread.quit();
    thread.wait();
}
#endif

TEST(SniStatusItemHost, NoWatcherMeansNoTray) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs on a private session bus";
    SniStatusItemHost host;
    // Holds because nobody owns the watcher's name on this bus; a session bus with a running tray
    // would give another answer.
    EXPECT_FALSE(host.isAvailable());
}

// One host goes through text, click, menu and icon in turn. The NewIcon count at the end depends
// on the exact sequence of setSymbol() calls, so an added call changes the expected number.
TEST(SniStatusItemHost, RegistersWithTheWatcherAndCarriesTheText) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    WatcherThread thread;
    thread.start();
    ASSERT_TRUE(waitFor([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.StatusNotifierWatcher"));
    }));

    SniStatusItemHost host;
    EXPECT_TRUE(host.isAvailable());
    // Set before show(), because the fake watcher reads the text once, at registration.
    host.setLabel(QString::fromUtf8("12% \u00B7 48%"), QString::fromUtf8("CPU 12% \u00B7 Memory 48%"));
    ASSERT_TRUE(host.show());
    // Copies a value out of the watcher under both locks. While the watcher is null it returns an
    // empty value of the same type, so a surrounding waitFor() simply tries again.
    const auto read = [&thread](auto getter) {
        QMutexLocker lock(&thread.ready);
        if (!thread.watcher) return decltype(getter(*thread.watcher))();
        QMutexLocker inner(&thread.watcher->mutex);
        return getter(*thread.watcher);
    };
    ASSERT_TRUE(waitFor([&] { return !read([](FakeWatcher& w) { return w.tooltip; }).isEmpty(); }));
    // Equality with a one-entry list also rules out a second registration.
    EXPECT_EQ(read([](FakeWatcher& w) { return w.registered; }), QStringList{host.serviceName()});
    EXPECT_EQ(read([](FakeWatcher& w) { return w.tooltip; }), QString::fromUtf8("Kestrova|CPU 12% \u00B7 Memory 48%"));
    EXPECT_EQ(read([](FakeWatcher& w) { return w.label; }), QString::fromUtf8("12% \u00B7 48%"));

    // The click point reaches the program, which places the popover by it.
    QList<QPoint> activations;
    host.onActivate = [&activations](int x, int y) { activations.append(QPoint(x, y)); };
    QDBusMessage click = QDBusMessage::createMethodCall(host.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                                        QStringLiteral("org.kde.StatusNotifierItem"),
                                                        QStringLiteral("Activate"));
    click << 640 << 12;
    QDBusConnection(QStringLiteral("watcher")).send(click);
    // Comparing whole lists demands exactly one activation, at exactly this point.
    EXPECT_TRUE(waitFor([&] { return activations == QList<QPoint>{QPoint(640, 12)}; }));

    // Hosts that open a menu on a click read the item's menu and send its entries' clicks back.
    QList<kestrova::platform::StatusItemHost::MenuEntry> entries;
    host.onMenuEntry = [&entries](kestrova::platform::StatusItemHost::MenuEntry e) { entries.append(e); };
    QDBusMessage layout = QDBusMessage::createMethodCall(host.serviceName(), QStringLiteral("/MenuBar"),
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    // Asks for the root entry 0, to any depth (-1), with no filter on the properties.
    layout << 0 << -1 << QStringList();
    // The menu is served by this thread, so a blocking call would wait for an answer that could
    // not be given.
    QDBusPendingCall layoutCall = QDBusConnection(QStringLiteral("watcher")).asyncCall(layout);
    ASSERT_TRUE(waitFor([&layoutCall] { return layoutCall.isFinished(); }));
    ASSERT_EQ(layoutCall.reply().type(), QDBusMessage::ReplyMessage) << layoutCall.reply().errorMessage().toStdString();
    kestrova::platform::DBusMenuLayoutItem root;
    // The reply's first argument is the layout's revision; the tree is the second.
    layoutCall.reply().arguments().value(1).value<QDBusArgument>() >> root;
    QStringList labels;
    for (const auto& child : root.children) labels.append(child.properties.value("label").toString());
    EXPECT_EQ(labels, (QStringList{"Show Summary", "Open Kestrova", "Floating Monitor", "Quit Kestrova"}));
    QDBusMessage event = QDBusMessage::createMethodCall(host.serviceName(), QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // Entry 3 is the third label above, "Floating Monitor". The suffix in 0u matters: the
    // timestamp is unsigned in the D-Bus signature.
    event << 3 << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    QDBusConnection(QStringLiteral("watcher")).send(event);
    EXPECT_TRUE(waitFor([&] { return entries.size() == 1; }));
    // value(0) gives a default when the list is empty, as the failed expectation before it does
    // not end the test.
    EXPECT_EQ(entries.value(0), kestrova::platform::StatusItemHost::MenuEntry::floatingMonitor);

    // The icon follows the symbol: the theme's warning icon while an alert is raised.
    const auto iconName = [&host] {
        QDBusMessage get = QDBusMessage::createMethodCall(host.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconName");
        // Asked from the panel's side while this thread keeps serving the item.
        QDBusPendingCall call = QDBusConnection(QStringLiteral("watcher")).asyncCall(get);
        waitFor([&call] { return call.isFinished(); });
        // After a timeout there are no arguments, and the result is an empty string that fails the
        // comparison.
        return call.reply().arguments().value(0).value<QDBusVariant>().variant().toString();
    };
    // With it the drawing for hosts that cannot find the theme icon: a(iiay), each pixel ARGB32 with alpha
    // first whatever this machine's byte order; a size whose pixels do not fill it is left out.
    const auto iconPixmap = [&host](QString* signature) {
        QDBusMessage get = QDBusMessage::createMethodCall(host.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
        QDBusPendingCall call = QDBusConnection(QStringLiteral("watcher")).asyncCall(get);
        waitFor([&call] { return call.isFinished(); });
        // The list is still marshalled inside the variant. Its signature is taken before >> reads
        // on and moves past it.
        const QDBusArgument argument =
            call.reply().arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
        *signature = argument.currentSignature();
        QList<kestrova::platform::SniPixmap> pixmaps;
        argument >> pixmaps;
        return pixmaps;
    };
    using kestrova::platform::StatusIconPixmap;
    // Two pixels for a 2 by 1 image, with unequal bytes so that a swap shows: 0x80FF4000 must
    // arrive as 80 ff 40 00, while a little-endian memory copy would give 00 40 ff 80.
    const StatusIconPixmap gauge{2, 1, {0x80FF4000u, 0x01020304u}};
    const StatusIconPixmap warning{1, 1, {0xFFFF9F0Au}};
    IconSignals icons;
    // Connected before the first setSymbol() so that its signal is counted.
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(host.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.kde.StatusNotifierItem"),
                                                      QStringLiteral("NewIcon"), &icons, SLOT(newIcon())));
    QString signature;
    EXPECT_EQ(iconName(), "utilities-system-monitor");
    // The 2 by 2 image needs four pixels and has one, so just the gauge arrives. This first symbol
    // counts as a switch although the icon's name stays the same.
    host.setSymbol(QStringLiteral("gauge"), {gauge, StatusIconPixmap{2, 2, {1u}}});
    QList<kestrova::platform::SniPixmap> pixmaps = iconPixmap(&signature);
    EXPECT_EQ(signature, "a(iiay)");
    // Stops the test here if the list is empty, as the lines below index into it.
    ASSERT_EQ(pixmaps.size(), 1);
    EXPECT_EQ(pixmaps[0].width, 2);
    EXPECT_EQ(pixmaps[0].height, 1);
    EXPECT_EQ(pixmaps[0].argb, QByteArray::fromHex("80ff400001020304"));
    ASSERT_TRUE(waitFor([&icons] { return icons.count == 1; }));

    host.setSymbol(QStringLiteral("exclamationmark.triangle.fill"), {warning});
    EXPECT_EQ(iconName(), "dialog-warning");
    pixmaps = iconPixmap(&signature);
    ASSERT_EQ(pixmaps.size(), 1);
    EXPECT_EQ(pixmaps[0].argb, QByteArray::fromHex("ffff9f0a"));
    host.setSymbol(QStringLiteral("exclamationmark.triangle.fill"), {warning}); // nothing new: no signal
    host.setSymbol(QStringLiteral("gauge"), {gauge});
    EXPECT_EQ(iconName(), "utilities-system-monitor");
    EXPECT_EQ(iconPixmap(&signature).value(0).argb, QByteArray::fromHex("80ff400001020304"));
    // Gauge, warning and gauge again make three signals, and the repeated warning adds none.
    // Waiting for at least three and then processing events a little longer lets an unwanted
    // fourth arrive before the exact check.
    ASSERT_TRUE(waitFor([&icons] { return icons.count >= 3; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(icons.count, 3) << "one NewIcon per switch";

    thread.quit();
    thread.wait();
}

// A panel that restarts drops every item; the item comes back when the new watcher appears, and a
// watcher that vanished meanwhile costs nothing.
TEST(SniStatusItemHost, RegistersAgainWhenTheWatcherRestarts) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    const auto watcherUp = [] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.StatusNotifierWatcher"));
    };
    // Outlives both watchers, and show() is called once, under the first.
    SniStatusItemHost host;
    {
        WatcherThread first;
        first.start();
        ASSERT_TRUE(waitFor(watcherUp));
        ASSERT_TRUE(host.show());
        first.quit();
        first.wait();
    }
    // Makes sure there is a real gap, with the name free, before the second watcher claims it.
    ASSERT_TRUE(waitFor([&] { return !watcherUp(); }));
    host.setLabel(QStringLiteral("1% \u00B7 2%"), QStringLiteral("CPU 1%, memory 2%")); // nobody listens

    WatcherThread second;
    second.start();
    ASSERT_TRUE(waitFor(watcherUp));
    // The second watcher starts with an empty list, so the entry proves that the host registered
    // again by itself, while waitFor() ran its events.
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker lock(&second.ready);
        if (!second.watcher) return false;
        QMutexLocker inner(&second.watcher->mutex);
        return second.watcher->registered == QStringList{host.serviceName()};
    }));
    second.quit();
    second.wait();
}

#include "StatusItemHostTests.moc"
