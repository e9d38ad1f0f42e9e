/*
 * Checks the runner for external tools: admission, timeouts, exit codes, output limits, child
 * setup and clean-up. A Shell object is a gate that lets six children run at once and queues
 * further calls in order, while the counters are shared by all gates; tests therefore compare them
 * with a reading taken beforehand. Most runs start real children through /bin/sh and inspect them
 * by marker files or /proc. Failures arrive as a ShellError thrown from the future, which a helper
 * turns into an optional value. Timing checks use wide upper bounds, since the machine may be
 * loaded.
 */
#include "core/Shell.h"

#include "TestEnv.h"
#include "core/DiagnosticsJournal.h"
#include "platform/Port.h"
#include "platform/fake/FakeSpawner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace kestrova::core;
using kestrova::platform::ScopedPort;
using kestrova::platform::Spawner;
using kestrova::platform::fake::FakeSpawner;
using Clock = std::chrono::steady_clock;

namespace {

const QString sh = QStringLiteral("/bin/sh");

template <class Predicate> bool waitUntil(Predicate done, double seconds = 10) {
    // The condition is tested before the deadline, so one that holds from the start succeeds even
    // with no time left. Otherwise it is polled every 10 ms, and false means the time ran out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The error a finished run failed with; absent when it succeeded.
template <class T> std::optional<ShellError> failure(QFuture<T> future) {
    // Waiting or fetching the result rethrows what the run failed with. Exceptions of other types
    // pass through and fail the test. The future is a copy sharing its state with the caller's, so
    // the caller can still read the result afterwards.
    try {
        future.waitForFinished();
        future.result();
    } catch (const ShellError& error) {
        return error;
    }
    return std::nullopt;
}

QString shellOutput(const QString& script, bool ignoreExitCode = false, double timeout = 20) {
    // Each call makes its own gate, so it never has to queue behind the runs of another test.
    return Shell().runBlocking(sh, {QStringLiteral("-c"), script}, ignoreExitCode, timeout);
}

QString errorsLog() {
    // A file that cannot be opened reads as empty, so a check for a missing line then fails on the
    // text and not on the file.
    QFile file(DiagnosticsJournal::shared().errorsLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(Shell, SeventhCallWaitsInArrivalOrderWhileOtherGatesRun) {
    QTemporaryDir dir;
    const ShellCounters before = Shell::counters();
    Shell gate;
    // Each child records that it started, then waits for its own release file.
    const QString script = QStringLiteral("touch \"$0.started\"; while [ ! -e \"$0\" ]; do sleep 0.02; done");
    // The path passed after the script becomes $0 inside it. Child 3, for example, creates
    // "3.started" and loops until a file named "3" exists, so the test decides when each one ends.
    QList<QFuture<QString>> runs;
    for (int i = 0; i < 8; ++i)
        runs << gate.run(sh, {QStringLiteral("-c"), script, dir.filePath(QString::number(i))}, false, 30);

    // Read straight after the calls, without waiting: a call takes its slot or its place in the
    // queue before run() returns.
    EXPECT_EQ(gate.active(), 6);
    EXPECT_EQ(gate.waiting(), 2);
    ShellCounters now = Shell::counters();
    EXPECT_EQ(now.running - before.running, 6);
    EXPECT_EQ(now.queued - before.queued, 2);
    // Index 5 is the sixth call, the last one admitted. Once its marker is there, a missing
    // "6.started" further down means queued and not merely slow.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("5.started"))); }));

    // Another gate is not held up by this one being full.
    EXPECT_EQ(Shell().runBlocking(sh, {QStringLiteral("-c"), QStringLiteral("printf free")}, false, 10),
              "free");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("6.started"))));

    // One release admits the longest waiter (the seventh), not the eighth.
    ASSERT_TRUE(kestrova::test::writeFile(dir.filePath(QStringLiteral("0")), {}));
    // The slot is free only after the first run has ended, so its end is awaited before looking
    // for the next child.
    runs[0].waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("6.started"))); }));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("7.started"))));
    EXPECT_EQ(gate.active(), 6);
    EXPECT_EQ(gate.waiting(), 1);
    now = Shell::counters();
    EXPECT_EQ(now.running - before.running, 6);
    EXPECT_EQ(now.queued - before.queued, 1);

    // The eighth child may not have started yet; when it does, it finds its release file already
    // there and ends at once.
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(kestrova::test::writeFile(dir.filePath(QString::number(i)), {}));
    for (auto& run : runs)
        EXPECT_FALSE(failure(run).has_value());
    EXPECT_EQ(gate.active(), 0);
    now = Shell::counters();
    EXPECT_EQ(now.running, before.running);
    EXPECT_EQ(now.queued, before.queued);
}

TEST(Shell, ChildIgnoringTermTimesOutThenDiesByKill) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // The counter covers the whole program and may hold timeouts from other tests, so only the
    // increase is checked.
    const std::int64_t timeoutsBefore = Shell::counters().timedOut;
    const auto start = Clock::now();
    // `exec` keeps the pid and the ignored TERM: only KILL can end this child.
    QFuture<QString> run = Shell().run(
        sh, {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; trap '' TERM; exec sleep 30"), pidFile},
        false, 1.0);
    const auto error = failure(run);
    // Taken when the caller hears of the timeout, which is well before the child is dead: the
    // error does not wait for the kill.
    const double atError = secondsSince(start);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ShellError::Kind::timedOut);
    EXPECT_EQ(error->description(), "sh timed out after 1s.");
    // The upper bounds only tell a timeout from the child's own 30 s, with room for a loaded machine.
    EXPECT_GE(atError, 0.9);
    EXPECT_LT(atError, 8.0);
    EXPECT_EQ(Shell::counters().timedOut, timeoutsBefore + 1);
    EXPECT_TRUE(errorsLog().contains("[warning] shell: sh timed out after 1s."));

    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(pid.readAll().trimmed());
    // Half a second after the error TERM has been sent and ignored. A child gone by now would mean
    // that no time was left for a polite end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(QDir(proc).exists()) << "TERM alone must not end it";
    // The directory in /proc stays until the dead child has been reaped, so its absence shows that
    // no zombie is left either.
    ASSERT_TRUE(waitUntil([&] { return !QDir(proc).exists(); }, 20));
    const double atDeath = secondsSince(start);
    // With the timeout at 1 s, an end no earlier than 2.7 s leaves about 1.7 s or more between
    // TERM and KILL.
    EXPECT_GE(atDeath, 2.7);
    EXPECT_LT(atDeath, 15.0);
}

TEST(Shell, ExitStatusOutputAndDecoding) {
    struct Case {
        const char* script;
        bool ignoreExitCode;
        QString output;      // expected result, or
        QString description; // expected error text
        bool keepStandardError = false;
    };
    // An error text includes what the child had written, so "exit 3" alone leaves a space at the
    // end. The byte written as \377 is not valid UTF-8 and becomes U+FFFD, while a NUL in the
    // middle is kept; its expected value needs an explicit length of 3. Standard error is left out
    // unless the last field asks for it.
    const Case cases[] = {
        {"printf x; exit 3", false, {}, QStringLiteral("Command exited with code 3. x")},
        {"printf x; exit 3", true, QStringLiteral("x"), {}},
        {"exit 3", false, {}, QStringLiteral("Command exited with code 3. ")},
        {"printf 'a\\377b'", false, QStringLiteral("a\uFFFDb"), {}},
        {"printf 'x\\0y'", false, QString::fromUtf8("x\0y", 3), {}},
        {"printf ok >&2; printf out", false, QStringLiteral("out"), {}},
        // Asked for, standard error joins the output in the order written.
        {"printf out; printf ' err' >&2; exit 3", false, {}, QStringLiteral("Command exited with code 3. out err"), true},
        {"printf ok >&2; printf out", false, QStringLiteral("okout"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QFuture<QString> run = Shell().run(sh, {QStringLiteral("-c"), QString::fromUtf8(c.script)},
                                           c.ignoreExitCode, 20, c.keepStandardError);
        const auto error = failure(run);
        // An empty description marks a case that should succeed. Cases that fail use exit code 3
        // throughout, which is why the status is fixed below.
        if (c.description.isEmpty()) {
            ASSERT_FALSE(error.has_value()) << error->description().toStdString();
            EXPECT_EQ(run.result(), c.output);
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), ShellError::Kind::exitCode);
            EXPECT_EQ(error->status(), 3);
            EXPECT_EQ(error->description(), c.description);
        }
    }
}

TEST(Shell, RefusesBeforeAdmissionWithoutCounting) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(kestrova::test::writeFile(plain, "#!/bin/sh\n"));
    const ShellCounters before = Shell::counters();
    // The file lacks the execute bit and the third path does not exist. The directory usually does
    // have that bit, so permission alone is not enough to accept a path.
    for (const QString& path : {plain, dir.path(), dir.filePath(QStringLiteral("missing"))}) {
        const auto error = failure(Shell().run(path, {}, false, 5));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), ShellError::Kind::notExecutable);
        EXPECT_EQ(error->description(), QStringLiteral("Not an executable: ") + path);
    }

    // Exactly 4000 arguments still run; one more is refused before a child is started.
    QStringList args(4000, QStringLiteral("a"));
    EXPECT_FALSE(failure(Shell().run(QStringLiteral("/bin/true"), args, false, 20)).has_value());
    args << QStringLiteral("a");
    const auto tooMany = failure(Shell().run(QStringLiteral("/bin/true"), args, false, 20));
    ASSERT_TRUE(tooMany.has_value());
    EXPECT_EQ(tooMany->kind(), ShellError::Kind::tooManyArguments);
    EXPECT_EQ(tooMany->count(), 4001);
    EXPECT_EQ(tooMany->description(), "Too many arguments (4001); batch the call.");

    // Both figures are current levels, not totals: the accepted run has ended by now and refused
    // calls never entered.
    const ShellCounters after = Shell::counters();
    EXPECT_EQ(after.running, before.running);
    EXPECT_EQ(after.queued, before.queued);
}

TEST(Shell, ChildGetsNullInputAndNoInheritedDescriptors) {
    // A descriptor of ours without close-on-exec must still not reach the child.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    // No pipeline: while a shell sets one up it holds the pipe's ends itself, and `ls` could see them.
    const QString listing = shellOutput(QStringLiteral("readlink /proc/$$/fd/0; ls /proc/$$/fd"));
    ::close(leaky);
    EXPECT_EQ(listing, "/dev/null\n0\n1\n2\n");
}

TEST(Shell, OutputBeyondTheCapEndsTheChild) {
    const QString cap = QString::number(Shell::maxOutputBytes);
    // The limit is inclusive: output of exactly the maximum size is returned whole, and only a
    // byte more ends the run. The raw variant is used so that the size is counted in bytes and not
    // in decoded characters.
    QFuture<QByteArray> atCap = Shell().runRaw(
        sh, {QStringLiteral("-c"), QStringLiteral("head -c %1 /dev/zero").arg(cap)}, false, 60);
    ASSERT_FALSE(failure(atCap).has_value());
    EXPECT_EQ(atCap.result().size(), Shell::maxOutputBytes);

    // `yes` never stops on its own: only the cap ends it.
    const auto error = failure(Shell().runRaw(QStringLiteral("/usr/bin/yes"), {}, false, 60));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ShellError::Kind::outputTooLarge);
    EXPECT_EQ(error->description(), "yes wrote more than 64 MiB of output and was stopped.");
}

TEST(Shell, LostExitNotificationIsRecoveredAfterThreeSeconds) {
    auto spawner = std::make_shared<FakeSpawner>();
    // The child runs and ends as usual, but the word of its end never arrives. The runner has to
    // find out by itself, and the output read until then must still reach the caller.
    spawner->loseExitNotifications = true;
    ScopedPort<Spawner> port(spawner);
    const std::int64_t before = Shell::counters().lostExits;
    const auto start = Clock::now();
    EXPECT_EQ(shellOutput(QStringLiteral("printf done")), "done");
    const double elapsed = secondsSince(start);
    EXPECT_GE(elapsed, 2.9);
    EXPECT_LT(elapsed, 6.0);
    EXPECT_EQ(Shell::counters().lostExits, before + 1);
    EXPECT_EQ(errorsLog().count("[warning] shell: Recovered a lost exit notification for sh."), 1);
}

TEST(Shell, ChildThatClosesItsOutputIsAwaitedUntilItExits) {
    const ShellCounters before = Shell::counters();
    const auto start = Clock::now();
    // Closing standard output ends the stream while the child lives on. The sleep of 4 s is longer
    // than the three seconds after which a lost notification is recovered, so a runner that took
    // the closed stream for an exit would return early or count a lost exit.
    EXPECT_EQ(shellOutput(QStringLiteral("printf early; exec >&-; sleep 4; exit 0")), "early");
    EXPECT_GE(secondsSince(start), 3.9);
    const ShellCounters after = Shell::counters();
    EXPECT_EQ(after.lostExits, before.lostExits);
    EXPECT_EQ(after.timedOut, before.timedOut);
}

TEST(ShellError, TimedOutShowsWholeSecondsOfTheToolName) {
    // Fractions are cut off, not rounded: 1.5 reads as 1s. Only the last part of the path is
    // shown.
    EXPECT_EQ(ShellError::timedOut(QStringLiteral("/usr/bin/lsof"), 1.5).description(),
              "lsof timed out after 1s.");
    EXPECT_EQ(ShellError::timedOut(QStringLiteral("/usr/bin/du"), 90).description(),
              "du timed out after 90s.");
}

TEST(Shell, LaunchFailureReachesTheCallerAndFreesItsSlot) {
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage"));
    ASSERT_TRUE(kestrova::test::writeFile(garbage, QByteArray("\x01\x02\x03\x04", 4)));
    // The execute bit gets the file past the first check, so the failure comes from the kernel,
    // which does not recognize the four bytes as a program. By then the slot has been taken and
    // must be given back.
    ASSERT_TRUE(QFile::setPermissions(garbage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ShellCounters before = Shell::counters();
    Shell gate;
    const auto error = failure(gate.run(garbage, {}, false, 5));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ShellError::Kind::launchFailed);
    EXPECT_EQ(error->description(), QStringLiteral("Could not start ") + garbage + ": Exec format error");
    EXPECT_EQ(gate.active(), 0);
    EXPECT_EQ(Shell::counters().running, before.running);
}

// At quit every child still running is ended (a du over a large folder must not outlive the program), and
// its caller hears of the end; a run that has finished is left alone.
TEST(Shell, EndRunningEndsEveryChildStillRunning) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // This run is over before the clean-up starts and must not be affected by it.
    EXPECT_EQ(shellOutput(QStringLiteral("echo done")), "done\n");
    QFuture<QString> run = Shell().run(
        sh, {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\"; trap '' TERM; exec sleep 60"), pidFile},
        false, 120.0);
    // The redirection creates the file before echo fills it, so waiting for mere existence could
    // read an empty pid.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(pid.readAll().trimmed());
    ASSERT_TRUE(QDir(proc).exists());
    // The timeout of 120 s is far off, so the end that follows can only come from this call. The
    // caller sees it as an exit failure, not as a timeout.
    Shell::endRunning();
    const auto error = failure(run);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ShellError::Kind::exitCode);
    EXPECT_TRUE(waitUntil([&] { return !QDir(proc).exists(); }));
}
