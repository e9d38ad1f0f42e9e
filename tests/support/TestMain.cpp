// Test entry point: isolates every file the program writes in a temporary home, then runs GoogleTest
// inside a Qt application object so timers, queued calls and D-Bus work as in the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#ifdef KESTROVA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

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

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("vond"));
    TestApplication::setApplicationName(QStringLiteral("Kestrova"));
    return RUN_ALL_TESTS();
}
