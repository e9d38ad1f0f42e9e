#include "overview/OverviewModel.h"
#include "overview/TopAppsListModel.h"
#include "platform/Port.h"
#include "platform/fake/FakeFileManager.h"

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QtConcurrent>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// A file manager stand-in on the test's private session bus, on a connection of its own.
class FakeFileManager1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList uris;
    // Starts with a marker text, so that an empty id that was received differs from no call at
    // all.
    QString startupId = "unset";
public slots:
    void ShowItems(const QStringList& items, const QString& startup) {
        uris = items;
        startupId = startup;
        emit shown();
    }
signals:
    void shown();
};

} // namespace

TEST(TopAppsReveal, ShowItemsReachesTheFileManagerWithAFileUrl) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager");
    FakeFileManager1 manager;
    // The object goes up before the service name, so a caller that can see the name also finds the
    // object behind it.
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    // The call blocks for the reply, so it runs off this thread while this one serves the stand-in.
    const QUrl url = QUrl::fromLocalFile("/usr/share/applications/My Editor.desktop");
    QFutureWatcher<std::optional<QString>> watcher;
    // The spy is connected before the future is set, so the finished signal cannot be missed.
    QSignalSpy done(&watcher, &QFutureWatcher<std::optional<QString>>::finished);
    watcher.setFuture(QtConcurrent::run([url] { return overview::TopAppsList::revealInFileManager(url); }));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(watcher.result(), std::nullopt);
    EXPECT_EQ(manager.uris, QStringList{"file:///usr/share/applications/My%20Editor.desktop"});
    EXPECT_EQ(manager.startupId, "");

    bus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("fake-file-manager");
}

TEST(TopAppsReveal, FailureShowsInTheMessageLine) {
    auto fake = std::make_shared<platform::fake::FakeFileManager>();
    fake->failure = "No file manager answered.";
    platform::ScopedPort<platform::FileManager> port(fake);
    overview::OverviewModel model;
    model.revealInFileManager(QUrl::fromLocalFile("/opt/x.AppImage"));
    ASSERT_EQ(fake->shown.size(), 1);
    EXPECT_EQ(model.quitFlow()->messageText(), "Showing the file failed: No file manager answered.");
    EXPECT_TRUE(model.quitFlow()->messageFailed());
}

#include "TopAppsReveal_test.moc"
