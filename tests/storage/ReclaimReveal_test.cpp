// The review sheet and the Storage section reveal through org.freedesktop.FileManager1: a location's
// folder with ShowFolders, one entry with ShowItems, both as file URLs; the Trash as trash:///; and the
// folder's URL goes to the default handler where no file manager answers.
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/linux/DBusFileManager.h"
#include "storage/StorageViewModel.h"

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
    // A name that is not UTF-8 (byte 0xFF, as the listings carry it) reaches the file manager as its bytes.
    const QString notUtf8 = kestrova::platform::pathFromNative("/home/a/bad\xff name");
    // The calls block for their replies, so they run off this thread while this one serves the stand-in.
    std::thread caller([&] {
        folderResult = files.showFolder(QUrl::fromLocalFile("/home/a/Downloads"));
        itemResult = files.showItem(QUrl::fromLocalFile("/home/a/Downloads/My File.zip"));
        (void)files.showItem(QUrl::fromLocalFile(notUtf8));
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 15000));
    caller.join();
    EXPECT_EQ(folderResult, std::nullopt);
    EXPECT_EQ(itemResult, std::nullopt);
    EXPECT_EQ(manager.calls, (QStringList{"ShowFolders file:///home/a/Downloads",
                                          "ShowItems file:///home/a/Downloads/My%20File.zip",
                                          "ShowItems file:///home/a/bad%FF%20name"}));
    bus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("fake-file-manager");
}

// Registers the stand-in on a connection of its own for one test.
struct FileManagerOnBus {
    FakeFileManager1 manager;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-file-manager-2");
    FileManagerOnBus() {
        EXPECT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    }
    ~FileManagerOnBus() {
        bus.unregisterService("org.freedesktop.FileManager1");
        QDBusConnection::disconnectFromBus("fake-file-manager-2");
    }
};

// Runs a blocking call off this thread while this one serves the bus.
template <class F>
void offThread(F f) {
    std::atomic<bool> finished = false;
    std::thread caller([&] {
        f();
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 15000));
    caller.join();
}

TEST(ReclaimReveal, StorageRowsOpenTheirFolderAndTheTrashAsTrashUri) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
    FileManagerOnBus onBus;
    QList<QUrl> opened;
    auto files = std::make_shared<kestrova::platform::linux_::DBusFileManager>(
        QDBusConnection::sessionBus(), "/home/a/.local/share/Trash", [&](const QUrl& u) {
            opened << u;
            return true;
        });
    kestrova::platform::ScopedPort<kestrova::platform::FileManager> scoped(files);
    kestrova::storage::StorageViewModel page;
    offThread([&] {
        page.reveal("/home/a/.cache/pip");
        page.reveal("/home/a/.local/share/Trash");
    });
    EXPECT_EQ(onBus.manager.calls, (QStringList{"ShowFolders file:///home/a/.cache/pip", "ShowFolders trash:///"}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST(ReclaimReveal, WithoutAFileManagerTheFolderGoesToTheDefaultHandler) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
    QList<QUrl> opened;
    bool handled = true;
    kestrova::platform::linux_::DBusFileManager files(QDBusConnection::sessionBus(), "/home/a/.local/share/Trash",
                                                      [&](const QUrl& u) {
                                                          opened << u;
                                                          return handled;
                                                      });
    EXPECT_EQ(files.showFolder(QUrl::fromLocalFile("/home/a/Music")), std::nullopt);
    EXPECT_EQ(files.showFolder(QUrl::fromLocalFile("/home/a/.local/share/Trash")), std::nullopt);
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/home/a/Music"),
                                   QUrl::fromLocalFile("/home/a/.local/share/Trash/files")}));
    handled = false;
    EXPECT_NE(files.showFolder(QUrl::fromLocalFile("/home/a/Music")), std::nullopt) << "a failure nobody handled is reported";
}

} // namespace

#include "ReclaimReveal_test.moc"
