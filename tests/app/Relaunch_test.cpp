#include "app/Relaunch.h"
#include "app/WindowBridge.h"
#include "core/DiagnosticsJournal.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrova::app;

TEST(Relaunch, TheProgramPathTravelsAsItsOwnArgument) {
    const QString odd = "/opt/Kestrova \"beta\"/it's here/kestrova";
    const RelaunchCommand command = relaunchCommand(odd);
    EXPECT_EQ(command.program, "/bin/sh");
    ASSERT_EQ(command.arguments.size(), 3);
    EXPECT_EQ(command.arguments[0], "-c");
    EXPECT_EQ(command.arguments[1], "cat >/dev/null; exec \"$0\" </dev/null");
    EXPECT_EQ(command.arguments[2], odd);
}

TEST(Relaunch, TheNewCopyStartsOnlyAfterTheOldProcessHasGone) {
    // A stand-in program in a folder whose name needs quoting; it leaves a mark when it runs.
    const QString folder = kestrova::test::tempRoot() + "/relaunch dir \"q\" 'a'";
    const QString mark = kestrova::test::tempRoot() + "/relaunched.mark";
    const QString program = folder + "/kestrova";
    ASSERT_TRUE(kestrova::test::writeFile(program, "#!/bin/sh\necho started > \"" + mark.toUtf8() + "\"\n"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The old copy holds the pipe's only write end, as the program does; this test lets go of its own.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    QProcess old;
    old.start("/bin/sleep", {"1.5"});
    ASSERT_TRUE(old.waitForStarted());
    ::close(ends[1]);
    ASSERT_TRUE(startRelaunchHelper(ends[0], program));
    ::close(ends[0]);

    QTest::qWait(700);
    EXPECT_FALSE(QFileInfo::exists(mark)) << "started while the old process still ran";
    ASSERT_TRUE(old.waitForFinished(5000));
    QDeadlineTimer deadline(5000);
    while (!QFileInfo::exists(mark) && !deadline.hasExpired()) QTest::qWait(50);
    EXPECT_TRUE(QFileInfo::exists(mark));
}

TEST(Relaunch, AHelperThatCannotStartKeepsTheProgramRunningAndSaysWhy) {
    int quits = 0;
    WindowBridge::shared().quit = [&] { ++quits; };
    EXPECT_FALSE(relaunchApplication("/nonexistent/sh"));
    EXPECT_EQ(quits, 0);
    const QStringList lines = kestrova::core::readLastLines(kestrova::core::DiagnosticsJournal::shared().errorsLogPath(), 5);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains("[error] relaunch: Restart failed: the helper shell could not start"))
        << lines.last().toStdString();
    WindowBridge::shared() = WindowBridge{};
}

// A restart starts the installed program when this copy runs installed, else the build it runs from.
TEST(Relaunch, ARestartStartsTheInstalledProgramOrThisBuild) {
    auto paths = std::make_shared<kestrova::platform::fake::FakeAppPaths>(kestrova::test::tempRoot());
    kestrova::platform::ScopedPort<kestrova::platform::AppPaths> port{paths};
    paths->prefix = QStringLiteral("/opt/kestrova");
    EXPECT_EQ(relaunchProgram(), "/opt/kestrova/bin/kestrova");
    paths->prefix.reset();
    paths->executable = QStringLiteral("/src/build/release/src/app/kestrova");
    EXPECT_EQ(relaunchProgram(), "/src/build/release/src/app/kestrova");
    // Where even the executable's link cannot be read, Qt's own answer.
    paths->executable.clear();
    EXPECT_EQ(relaunchProgram(), QCoreApplication::applicationFilePath());
}
