/*
 * Drives the login switch over two backends: the XDG one, which writes a real autostart file into
 * a temporary config folder, and a fake that can hold back approval or fail. The backend has to be
 * in its ScopedPort before the manager is built, because the manager takes its first state from
 * there. Every switch is then checked through the manager's state and error, and in the first test
 * through the file too.
 */
#include "core/LoginItemManager.h"

#include "platform/LoginItems.h"
#include "platform/Port.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/linux/XdgLoginItems.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>

using kestrova::core::LoginItemManager;
using kestrova::platform::LoginItems;
using kestrova::platform::ScopedPort;
using kestrova::platform::XdgLoginItems;
using kestrova::platform::fake::FakeLoginItems;

TEST(LoginItemManager, AutostartEntryAppearsAndGoes) {
    // This binary's XDG_CONFIG_HOME is a temporary folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The space and the percent sign are there on purpose, to exercise the quoting of the Exec
    // line.
    auto items = std::make_shared<XdgLoginItems>(config, QStringLiteral("/opt/Kestrova 100%/kestrova"));
    ScopedPort<LoginItems> port(items);
    const QString entry = config + QStringLiteral("/autostart/com.vond.Kestrova.desktop");
    // An entry left by an earlier run would make the manager start out enabled.
    QFile::remove(entry);

    LoginItemManager manager;
    EXPECT_FALSE(manager.isEnabled());
    QSignalSpy enabledChanged(&manager, &LoginItemManager::isEnabledChanged);

    manager.setEnabled(true);
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_FALSE(manager.lastError().has_value());
    EXPECT_EQ(enabledChanged.count(), 1);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Kestrova\n"));
    // A percent sign opens a field code in a desktop entry, so a literal one is doubled: 100%
    // becomes 100%%. The quotes keep the path with its space one argument.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Kestrova 100%%/kestrova\"\n")) << text.data();
    EXPECT_TRUE(LoginItemManager().isEnabled()); // a later start reads the status only

    manager.setEnabled(false);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(manager.isEnabled());

    // Unregistering what is not registered fails with the system's message; the switch stays off.
    manager.setEnabled(false);
    EXPECT_EQ(manager.lastError(), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(manager.isEnabled());
    manager.setEnabled(true);
    // A successful switch clears the error left by the failed one.
    EXPECT_FALSE(manager.lastError().has_value());
    manager.setEnabled(false);
}

TEST(LoginItemManager, PendingApprovalIsOffWithoutError) {
    auto fake = std::make_shared<FakeLoginItems>();
    fake->afterRegister = LoginItems::Status::requiresApproval;
    ScopedPort<LoginItems> port(fake);
    LoginItemManager manager;
    // Building a manager only reads; it registers nothing.
    EXPECT_EQ(fake->changes, 0);
    manager.setEnabled(true);
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(manager.lastError().has_value());

    // The switch still reads off, so turning it on again makes a new attempt, and that attempt
    // meets this failure.
    fake->nextFailure = QStringLiteral("denied");
    manager.setEnabled(true);
    EXPECT_EQ(manager.lastErrorText(), "denied");
}
