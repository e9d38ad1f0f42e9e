// Test entry point: isolates every file the program writes in a temporary home, gives the test a
// session bus of its own (tests that stand in for UPower or a portal must not see each other when ctest
// runs them side by side), then runs GoogleTest inside a Qt application object so timers, queued calls
// and D-Bus work as in the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <vector>

extern char** environ;

#ifdef KESTROVA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// Starts dbus-daemon on a socket in `folder`; what it activates gets `home` as its home folder.
// Returns its pid, or 0 when no daemon could be started (the inherited bus is kept then).
pid_t startPrivateBus(const QByteArray& folder, const QByteArray& home) {
    const QByteArray socket = folder + "/bus";
    const QByteArray address = "--address=unix:path=" + socket;
    std::vector<QByteArray> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
    env.emplace_back("HOME=" + home);
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* args[] = {"dbus-daemon", "--session", "--nofork", "--nosyslog", address.constData(), nullptr};
    // The daemon must hold none of the test's descriptors: a death test's pipe left open in it would
    // keep the parent waiting for ever.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, const_cast<char**>(args), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 0;
    for (int i = 0; i < 400 && !QFileInfo::exists(QString::fromLocal8Bit(socket)); ++i) QThread::msleep(5);
    if (!QFileInfo::exists(QString::fromLocal8Bit(socket))) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).constData(), 1);
    return pid;
}

// Listing the tests needs no bus, and a death test's child keeps its parent's.
bool needsNoBus(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0 ||
            std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    if (!root.isValid()) return 2;
    const QByteArray base = root.path().toLocal8Bit();
    for (const char* sub : {"config", "data", "cache", "state", "runtime"}) QDir(root.path()).mkpath(sub);
    ::setenv("KESTROVA_TEST_ROOT", base.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    ::setenv("XDG_STATE_HOME", (base + "/state").constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    QDir(root.path()).mkpath("home");
    // A wrapper that set up a bus with services on it (a keyring) asks to keep it.
    const bool keepBus = qEnvironmentVariableIsSet("KESTROVA_TEST_KEEP_BUS") || needsNoBus(argc, argv);
    const pid_t bus = keepBus ? 0 : startPrivateBus(base, base + "/home");

    int status = 0;
    {
        ::testing::InitGoogleTest(&argc, argv);
        TestApplication app(argc, argv);
        TestApplication::setOrganizationName(QStringLiteral("vond"));
        TestApplication::setApplicationName(QStringLiteral("Kestrova"));
        status = RUN_ALL_TESTS();
    }
    if (bus > 0) {
        ::kill(bus, SIGTERM);
        ::waitpid(bus, nullptr, 0);
    }
    return status;
}
