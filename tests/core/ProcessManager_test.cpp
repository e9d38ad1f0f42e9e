#include "core/ProcessEnumerator.h"
#include "core/ProcessManager.h"

#include "platform/Port.h"
#include "platform/fake/FakeProcessTable.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace kestrova::core;
using namespace kestrova::platform;

namespace {

const QString kEpermSuffix = QStringLiteral(
    " — it is owned by the system or another user; quit it from System Monitor with admin rights.");

class ProcessManagerTest : public testing::Test {
protected:
    void SetUp() override {
        table->add(1, "systemd");
        table->add(300, "loginwindow");
        table->add(301, "gnome-shell");
        table->add(302, "kwin_wayland");
        table->add(303, "Xwayland");
        table->add(table->self, "kestrova");
        table->add(400, "other-user").signalError = EPERM;
        table->add(402, "kworker/0:1").task.reset(); // a kernel thread
        table->add(500, "editor");
    }
    std::shared_ptr<fake::FakeProcessTable> table = std::make_shared<fake::FakeProcessTable>();
    ScopedPort<ProcessTable> port{table};
    ProcessManager manager;
};

} // namespace

TEST_F(ProcessManagerTest, EveryText) {
    struct Case {
        QList<qint32> pids;
        bool force;
        std::optional<QString> want;
    };
    const QString session =
        QStringLiteral(" runs your login session — quitting it would log you out and lose unsaved work.");
    const QString system = QStringLiteral("That is a protected system process.");
    const Case cases[] = {
        {{500}, false, std::nullopt},
        {{0}, false, system},
        {{-3, 0, -3}, true, system}, // once, however often it comes up
        {{402}, false, system},
        {{1}, false, QStringLiteral("systemd") + session},
        {{300}, false, QStringLiteral("loginwindow") + session},
        {{301, 302, 303},
         false,
         QStringLiteral("gnome-shell") + session + QLatin1Char(' ') + QStringLiteral("kwin_wayland") +
             session + QLatin1Char(' ') + QStringLiteral("Xwayland") + session},
        {{4242}, false, QStringLiteral("Use Quit Kestrova in the menu to quit this app.")},
        {{400}, false, QStringLiteral("Quit failed: Operation not permitted") + kEpermSuffix},
        {{400}, true, QStringLiteral("Force quit failed: Operation not permitted") + kEpermSuffix},
        {{401}, false, QStringLiteral("Quit failed: No such process")},
        {{400, 0, 500, 400, 300},
         false,
         QStringLiteral("Quit failed: Operation not permitted") + kEpermSuffix + QLatin1Char(' ') + system +
             QLatin1Char(' ') + QStringLiteral("loginwindow") + session},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pids " << c.pids.size() << " first " << c.pids.value(0) << " force " << c.force);
        EXPECT_EQ(manager.quit(c.pids, c.force), c.want);
    }
    EXPECT_EQ(manager.quitProcesses({500}, false), QString());
}

TEST_F(ProcessManagerTest, SignalsOnlyWhatMayBeQuitAndChecksTheListedStart) {
    manager.quit({0, 1, 300, 402, 4242, 500}, false);
    manager.quit({500}, true);
    ASSERT_EQ(table->sent.size(), 2u);
    EXPECT_EQ(table->sent[0], (fake::FakeProcessTable::Sent{500, SIGTERM, std::nullopt}));
    EXPECT_EQ(table->sent[1], (fake::FakeProcessTable::Sent{500, SIGKILL, std::nullopt}));

    manager.listedStartTime = [](qint32) {
        return std::optional<quint64>(999);
    }; // listed before the id was reused
    EXPECT_EQ(manager.quit({500}, false), QStringLiteral("Quit failed: No such process"));
    EXPECT_EQ(table->sent.back().expectedStart, 999u);
}

TEST(ProcessManagerLive, QuitsASpawnedChild) {
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<qint32>(child.processId());
    const auto sweep = ProcessEnumerator::sample({});
    ASSERT_TRUE(sweep.baseline.startTimes.contains(pid));

    ProcessManager manager;
    manager.listedStartTime = [&](qint32 p) -> std::optional<quint64> {
        const auto it = sweep.baseline.startTimes.constFind(p);
        if (it == sweep.baseline.startTimes.constEnd()) return std::nullopt;
        return *it;
    };
    EXPECT_EQ(manager.quit({pid}, false), std::nullopt);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}
