/*
 * Checks which processes may be quit, which signal they get and which text the user sees when
 * something is refused or fails. A quit takes pids paired with the start times they were listed
 * with, so a pid that has passed to another process is left alone. The fixture fills a fake table
 * with protected, foreign and ordinary processes and records the signals sent; the last test does
 * the same with a real child. An absent result means there is nothing to report.
 */
#include "core/ProcessEnumerator.h"
#include "core/ProcessManager.h"

#include "platform/Port.h"
#include "platform/fake/FakeLoginSession.h"
#include "platform/fake/FakeProcessTable.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace kestrova::core;
using namespace kestrova::platform;

namespace {

const QString kEpermSuffix = QStringLiteral(
    " — it is owned by the system or another user; quit it from System Monitor with admin rights.");

// As the fake table lists every process it adds.
QList<ListedProcess> listed(const QList<qint32>& pids) {
    // The start time must equal the one in the fake table: with any other value the manager would
    // take the process for a successor and report it as already gone.
    QList<ListedProcess> out;
    for (qint32 pid : pids) out.append({pid, 1000});
    return out;
}

class ProcessManagerTest : public testing::Test {
protected:
    void SetUp() override {
        table->add(1, "systemd");
        table->add(300, "loginwindow");
        table->add(301, "gnome-shell");
        table->add(302, "kwin_wayland");
        table->add(303, "Xwayland");
        table->add(table->self, "kestrova");
        // Signalling this one fails with EPERM, as it does for a process of another user.
        table->add(400, "other-user").signalError = EPERM;
        table->add(500, "editor");
    }
    std::shared_ptr<fake::FakeProcessTable> table = std::make_shared<fake::FakeProcessTable>();
    std::shared_ptr<fake::FakeLoginSession> session = std::make_shared<fake::FakeLoginSession>();
    ScopedPort<ProcessTable> port{table};
    ScopedPort<LoginSession> sessionPort{session};
    ProcessManager manager;
};

} // namespace

TEST_F(ProcessManagerTest, EveryText) {
    // The expected text is absent when every signal went out. Otherwise it holds each distinct
    // message once, in order of first appearance, joined by single spaces.
    struct Case {
        QList<qint32> pids;
        bool force;
        std::optional<QString> want;
    };
    const QString session =
        QStringLiteral(" runs your login session — quitting it would log you out and lose unsaved work.");
    const QString system = QStringLiteral("That is a protected system process.");
    // Zero and negative pids must be refused before any signal is sent, because kill() takes them
    // as process groups. In the last case 400 fails, 0 is refused, 500 succeeds without a word,
    // the second 400 repeats a known text and 300 is protected: three messages from five entries.
    const Case cases[] = {
        {{500}, false, std::nullopt},
        {{0}, false, system},
        {{-3, 0, -3}, true, system}, // once, however often it comes up
        {{1}, false, QStringLiteral("systemd") + session},
        {{300}, false, QStringLiteral("loginwindow") + session},
        {{301, 302, 303},
         false,
         QStringLiteral("gnome-shell") + session + QLatin1Char(' ') + QStringLiteral("kwin_wayland") +
             session + QLatin1Char(' ') + QStringLiteral("Xwayland") + session},
        {{4242}, false, QStringLiteral("Use Quit Kestrova in the menu to quit this app.")},
        {{400}, false, QStringLiteral("Quit failed: Operation not permitted") + kEpermSuffix},
        {{400}, true, QStringLiteral("Force quit failed: Operation not permitted") + kEpermSuffix},
        {{401}, false, ProcessManager::kAlreadyQuit}, // ended after it was listed
        {{400, 0, 500, 400, 300},
         false,
         QStringLiteral("Quit failed: Operation not permitted") + kEpermSuffix + QLatin1Char(' ') + system +
             QLatin1Char(' ') + QStringLiteral("loginwindow") + session},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pids " << c.pids.size() << " first " << c.pids.value(0) << " force " << c.force);
        EXPECT_EQ(manager.quit(listed(c.pids), c.force), c.want);
    }
}

TEST(ProcessManagerNames, WhatHoldsALinuxSessionTogether) {
    // Short names as the kernel keeps them: at most 15 characters.
    for (const char* name :
         {"gnome-session-b", "gdm-session-wor", "gdm-wayland-ses", "gdm-x-session", "gdm3", "ksmserver",
          "xfce4-session", "xfwm4", "cinnamon-sessio", "mate-session", "marco", "lxsession", "lxqt-session", "sway",
          "Hyprland", "weston", "labwc", "mutter", "dbus-broker", "dbus-broker-lau", "dbus-daemon", "Xorg",
          "Xwayland", "gnome-shell", "kwin_x11", "plasmashell", "systemd", "loginwindow", "cinnamon",
          "cinnamon-launch", "budgie-wm", "gala", "startplasma-way", "startplasma-x11", "plasma_session",
          "enlightenment", "openbox", "i3", "wayfire", "niri", "river"})
        EXPECT_TRUE(ProcessManager::isProtectedName(QString::fromLatin1(name))) << name;
    // Names are compared whole and with case: "i3" is protected but "i3status" is not, "Hyprland"
    // is but "hyprland" is not. An empty name matches nothing.
    for (const char* name : {"swaybg", "hyprland", "westonia", "marco-helper", "bash", "kwin", "cinnamon-settin", "i3status", ""})
        EXPECT_FALSE(ProcessManager::isProtectedName(QString::fromLatin1(name))) << name;
}

TEST_F(ProcessManagerTest, TheSessionLeaderIsProtectedWhateverItsName) {
    // The name "bash" is not protected in itself, so the refusal can only come from the leader the
    // session reports. The other process in the list is still signalled: one refusal does not stop
    // the rest.
    table->add(700, "bash");
    session->leader = 700;
    EXPECT_EQ(manager.quit(listed({700, 500}), true),
              QStringLiteral("bash runs your login session — quitting it would log you out and lose unsaved work."));
    ASSERT_EQ(table->sent.size(), 1u);
    EXPECT_EQ(table->sent[0].pid, 500);

    // One question to the login manager for a whole list, however long.
    table->add(501, "editor");
    table->add(502, "editor");
    // Reset because the quit above has already asked; the count below is for the three-process
    // list alone.
    session->asked = 0;
    manager.quit(listed({500, 501, 502}), false);
    EXPECT_EQ(session->asked, 1);
}

TEST_F(ProcessManagerTest, SignalsOnlyTheListedProcess) {
    // Of these five only 500 is neither refused nor the app itself, so one signal goes out. The
    // start time travels with it, which lets the table check the process again when it sends.
    manager.quit(listed({0, 1, 300, 4242, 500}), false);
    manager.quit(listed({500}), true);
    ASSERT_EQ(table->sent.size(), 2u);
    EXPECT_EQ(table->sent[0], (fake::FakeProcessTable::Sent{500, SIGTERM, 1000}));
    EXPECT_EQ(table->sent[1], (fake::FakeProcessTable::Sent{500, SIGKILL, 1000}));

    // Listed before the id went to another process: neither signalled nor judged by its name.
    table->add(301, "editor").task->startTime = 2000;
    EXPECT_EQ(manager.quit({{500, 999}, {301, 1000}}, false), ProcessManager::kAlreadyQuit);
    EXPECT_EQ(table->sent.size(), 2u);
}

TEST(ProcessManagerLive, RefusesAProcessThatIsNotTheListedOne) {
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<qint32>(child.processId());
    // No port is replaced in this test, so the start time comes from the real process table, in
    // the same form the manager compares it with.
    const auto sweep = ProcessEnumerator::sample({});
    const auto it = std::find_if(sweep.processes.cbegin(), sweep.processes.cend(),
                                 [&](const ProcessSample& p) { return p.id == pid; });
    ASSERT_NE(it, sweep.processes.cend());

    // The same id with another start time stands for a process that took over the id: it is refused and
    // the child lives on, under plain and forced quits alike.
    ProcessManager manager;
    for (bool force : {false, true})
        EXPECT_EQ(manager.quit({{pid, it->startTime + 1}}, force), ProcessManager::kAlreadyQuit);
    // A false result is the good one here: the child was given 300 ms to die and did not.
    EXPECT_FALSE(child.waitForFinished(300));
    EXPECT_EQ(child.state(), QProcess::Running);

    EXPECT_EQ(manager.quit({it->listed()}, false), std::nullopt);
    // Waiting also reaps the child. Until then the dead process would keep its pid, and the second
    // quit below might still find it. Qt reports an end by signal as a crash.
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Gone now: a second quit reports it as such.
    EXPECT_EQ(manager.quit({it->listed()}, true), ProcessManager::kAlreadyQuit);
}
