// The review sheet reveals through org.freedesktop.FileManager1: the location's folder with
// ShowFolders, one entry with ShowItems, both as file URLs.
#include "platform/linux/DBusFileManager.h"

#include <QDBusConnection>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A file manager stand-in on the test's private session bus, on a connection of its own.
class FakeFileManager1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList calls;
public slots:
    void ShowItems(const QStringList& items, const QString&) { calls << "ShowItems " + items.join(','); }
    void ShowFolders(const QStringList& folders, const QString&) { calls << "ShowFolders " + folders.join(','); }
};

TEST(ReclaimReveal, FolderAndItemReachTheFileManager) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager");
    FakeFileManager1 manager;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    kestrova::platform::linux_::DBusFileManager files(QDBusConnection::sessionBus());
    std::optional<QString> folderResult = QString("unset"), itemResult = QString("unset");
    std::atomic<bool> finished = false;
    // The calls block for their replies, so they run off this thread while this one serves the stand-in.
    std::thread caller([&] {
        folderResult = files.showFolder(QUrl::fromLocalFile("/home/a/Downloads"));
        itemResult = files.showItem(QUrl::fromLocalFile("/home/a/Downloads/My File.zip"));
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 15000));
    caller.join();
    EXPECT_EQ(folderResult, std::nullopt);
    EXPECT_EQ(itemResult, std::nullopt);
    EXPECT_EQ(manager.calls, (QStringList{"ShowFolders file:///home/a/Downloads",
                                          "ShowItems file:///home/a/Downloads/My%20File.zip"}));
    bus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("fake-file-manager");
}

} // namespace

#include "ReclaimReveal_test.moc"
