/*
 * Checks the diagnostics files from single lines up to a crash: how a journal line is formatted,
 * appended and trimmed, how the session marker tells a clean exit from a crash, and what the crash
 * hooks write. A run leaves a marker behind and removes it on a clean exit; the next run's
 * checkPreviousSession judges what it finds, journals a crash and writes its own marker. Tests
 * that must die do so in a child process, and the parent then reads the files it left.
 */
#include "core/CrashCapture.h"
#include "core/DiagnosticsJournal.h"
#include "core/JournalFormat.h"
#include "core/SessionMarker.h"

#include "TestEnv.h"
#include "platform/CrashReports.h"
#include "platform/Port.h"
#include "platform/fake/FakeCrashReports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestrova::core;
using kestrova::platform::CrashReports;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeCrashReports;

namespace {

// The 750 ms are there to show that the printed time drops the fraction and does not round up to
// :03.
const QDateTime when(QDate(2026, 3, 1), QTime(9, 15, 2, 750), Qt::UTC);

// A missing file and an empty one both give an empty result.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tells a file written in place from one that a new file has replaced. Gives 0 when the path
// cannot be examined.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Levels outside 0 to 3 are printed as info. A carriage return becomes one space and a line feed
// becomes a space, the return sign and a space, which is why "a" and the sign stand two spaces
// apart. The message may hold 600 characters; a longer one is cut there and gets an ellipsis on
// top. With 598 letters and a line feed the text grows to 601, so its last space is cut.
TEST(JournalFormat, LineShapeReplacementsAndCut) {
    // 600 of these are 1200 code units and still fit, so the limit counts what a reader sees as
    // characters.
    const QString combined = QStringLiteral("e\u0301"); // one user-perceived character, two code units
    struct Case {
        int level;
        QString message;
        QString expected; // after "2026-03-01T09:15:02Z "
    };
    const Case cases[] = {
        {1, QStringLiteral("a\r\nb"), QStringLiteral("[warning] shell: a  \u23CE b")},
        {0, QStringLiteral("x"), QStringLiteral("[info] shell: x")},
        {2, QStringLiteral("x"), QStringLiteral("[error] shell: x")},
        {3, QStringLiteral("x"), QStringLiteral("[fatal] shell: x")},
        {7, QStringLiteral("x"), QStringLiteral("[info] shell: x")},
        {-1, QStringLiteral("x"), QStringLiteral("[info] shell: x")},
        {0, QString(600, QChar('m')), QStringLiteral("[info] shell: ") + QString(600, QChar('m'))},
        {0, QString(601, QChar('m')),
         QStringLiteral("[info] shell: ") + QString(600, QChar('m')) + QChar(0x2026)},
        {0, combined.repeated(600), QStringLiteral("[info] shell: ") + combined.repeated(600)},
        {0, combined.repeated(601),
         QStringLiteral("[info] shell: ") + combined.repeated(600) + QChar(0x2026)},
        // Line feeds become three characters before the cut is counted.
        {0, QString(598, QChar('m')) + QChar('\n'),
         QStringLiteral("[info] shell: ") + QString(598, QChar('m')) + " \u23CE" + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.left(40).toStdString());
        EXPECT_EQ(formatJournalLine(when, c.level, QStringLiteral("shell"), c.message),
                  QStringLiteral("2026-03-01T09:15:02Z ") + c.expected);
    }
    // Another time zone is printed in UTC.
    EXPECT_TRUE(
        formatJournalLine(when.toOffsetFromUtc(3600), 0, "c", "m").startsWith("2026-03-01T09:15:02Z ["));
}

// A text within the budget comes back as it is; otherwise lines go from the front until the rest
// fits. In the second row "bbb", the empty line and "ccc" need 9 bytes, one too many for 8, so
// "bbb" goes as well. A last line without a line feed gains one. In the last row the first line
// takes 5 bytes and the second 3, so only the second fits into 4.
TEST(JournalFormat, TrimKeepsNewestWholeLines) {
    struct Case {
        QString text;
        int budget;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("aaa\nbbb\n"), 8, QStringLiteral("aaa\nbbb\n")},   // fits: unchanged
        {QStringLiteral("aaa\nbbb\n\nccc\n"), 8, QStringLiteral("ccc\n")}, // empty line dropped too
        {QStringLiteral("aaa\nbbb\nccc"), 8, QStringLiteral("bbb\nccc\n")},
        {QStringLiteral("aaaaaaaaaa\n"), 4, QStringLiteral("\n")},                 // nothing fits
        {QStringLiteral("\u00e9\u00e9\n\u00e9\n"), 4, QStringLiteral("\u00e9\n")}, // counted in UTF-8 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(trimOldestLines(c.text, c.budget), c.expected) << c.text.toStdString();
}

// An empty setting means the Diagnostics folder below the data folder. A folder that is set is
// used as it stands, with nothing added, and a relative one is resolved against the current
// directory.
TEST(DiagnosticsJournal, FolderFromEnvironment) {
    EXPECT_EQ(resolveDiagnosticsDirectory("", "/home/u/.local/share/Kestrova"),
              "/home/u/.local/share/Kestrova/Diagnostics");
    EXPECT_EQ(resolveDiagnosticsDirectory("/tmp/diag", "/home/u/.local/share/Kestrova"), "/tmp/diag");
    EXPECT_EQ(resolveDiagnosticsDirectory("rel/diag", "/x"), QDir::current().absoluteFilePath("rel/diag"));
    // This binary runs with a temporary XDG_DATA_HOME; looking the folder up creates nothing.
    EXPECT_TRUE(diagnosticsDirectory().endsWith("/Kestrova/Diagnostics"));
}

TEST(DiagnosticsJournal, AppendCreatesThenCapTrims) {
    QTemporaryDir dir;
    // Neither of the two folders exists yet; the append has to create them.
    const QString file = dir.filePath(QStringLiteral("deep/er/errors.log"));
    appendJournalLine(QStringLiteral("first"), file, errorsLogCap);
    EXPECT_EQ(contents(file), "first\n");

    const QString line = QString(99, QChar('x')); // 100 bytes with its line feed
    // Stops when one more line of 100 bytes would pass the cap, so no trim happens in this loop.
    while (QFileInfo(file).size() + 100 <= errorsLogCap) {
        appendJournalLine(line, file, errorsLogCap);
    }
    // The file is already larger than a trim would leave it, which shows that trimming waits for
    // the cap.
    EXPECT_GT(QFileInfo(file).size(), 98304);
    // 158 bytes with the line feed. Fewer than 100 were left under the cap, so this append must
    // trim.
    const QString newest = QStringLiteral("newest ") + QString(150, QChar('n'));
    appendJournalLine(newest, file, errorsLogCap); // passes the cap
    const QByteArray trimmed = contents(file);
    EXPECT_LE(trimmed.size(), 98304);
    // Less than one line's length of the budget is unused: the trim drops no more than it has to.
    EXPECT_GT(trimmed.size(), 98304 - 100);
    EXPECT_TRUE(trimmed.endsWith("\n" + newest.toUtf8() + "\n"));
    EXPECT_FALSE(trimmed.contains("first"));
    EXPECT_TRUE(trimmed.startsWith(line.toUtf8() + '\n')); // whole lines only
    // The trim must leave no working copy beside the journal.
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{"errors.log"});
}

namespace {

// A journal just under its cap, as a long run leaves it: numbered lines of 123 bytes.
QByteArray fullJournal(const QString& file, int lines) {
    QByteArray text;
    // Starting at 100000 keeps the numbers six digits wide, so each line has 6 + 1 + 115 + 1 = 123
    // bytes; 1064 of them make 130872.
    for (int i = 0; i < lines; ++i) text += QByteArray::number(100000 + i) + ' ' + QByteArray(115, 'o') + '\n';
    EXPECT_TRUE(kestrova::test::writeFile(file, text));
    EXPECT_LT(text.size(), errorsLogCap);
    return text;
}

// Runs the body in a forked copy and returns the raw wait status, to be read with WIFSIGNALED and
// WTERMSIG, or -1 if the fork or the wait failed. The child leaves through _exit: returning into
// the test would let its copy of the QTemporaryDir delete the folder the parent still has to read.
int runChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The crash is intended, so no core file should be written for it.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        body();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return status;
}

} // namespace

// The new line is first appended to the journal itself; the trimmed copy is made after that and
// takes the journal's place last. A kill between those steps therefore costs no line: the old
// text, the new line and the inode are all still there.
TEST(DiagnosticsJournal, AKillDuringTheTrimLeavesTheWholeJournal) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("errors.log"));
    const QByteArray before = fullJournal(file, 1064);
    const ino_t inode = inodeOf(file);
    const int status = runChild([&] {
        // Killed once the trimmed copy is written, before it takes the journal's place.
        setJournalTrimStepForTesting([] { ::raise(SIGKILL); });
        // With its line feed this is 323 bytes, which takes the 130872 past the cap. The trim step
        // is set in the child's memory alone, so the parent's append further down trims without
        // it.
        appendJournalLine(QStringLiteral("the line over the cap ") + QString(300, QChar('x')), file, errorsLogCap);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const QByteArray after = contents(file);
    EXPECT_TRUE(after.startsWith(before)); // every earlier line, the first crash records too
    EXPECT_TRUE(after.endsWith(QByteArray(300, 'x') + '\n'));
    // The same inode means the replacement had not happened yet.
    EXPECT_EQ(inodeOf(file), inode);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"errors.log"}); // no half-made copy left

    // The next line over the cap trims as usual.
    appendJournalLine(QStringLiteral("next"), file, errorsLogCap);
    const QByteArray trimmed = contents(file);
    EXPECT_LE(trimmed.size(), errorsLogCap * 3 / 4);
    // The long line the killed child added survives this trim, as it is among the newest.
    EXPECT_TRUE(trimmed.endsWith("x\nnext\n"));
}

// The hooks are installed before the trim puts a new file in the journal's place. The signal line
// must still end up in the file now found under that name, directly after the newest line, and not
// in the one that was replaced.
TEST(CrashCapture, TheHookWritesIntoTheTrimmedJournal) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("errors.log"));
    fullJournal(file, 1064);
    const int status = runChild([&] {
        installCrashCapture(file);
        appendJournalLine(QStringLiteral("newest ") + QString(300, QChar('n')), file, errorsLogCap); // passes the cap
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QByteArray log = contents(file);
    // The 100 bytes leave room for the signal line, which comes after the trim and is 73 bytes
    // long.
    EXPECT_LE(log.size(), errorsLogCap * 3 / 4 + 100);
    EXPECT_TRUE(log.endsWith(QByteArray("nnn\n") + fatalSignalLine(SIGSEGV))) << log.right(200).data();
}

// 1600 lines of at most 59 bytes come to 94400 bytes, which is under the cap. No trim takes place,
// so a missing line can only be a lost one.
TEST(DiagnosticsJournal, ConcurrentAppendsLoseNoLine) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("errors.log"));
    constexpr int perThread = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                appendJournalLine(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) +
                                      QString(40, QChar('z')),
                                  file, errorsLogCap);
        });
    for (auto& thread : threads)
        thread.join();
    const QList<QByteArray> lines = contents(file).split('\n');
    // Splitting after the last line feed leaves one empty piece, hence the extra 1; the set below
    // leaves it out.
    ASSERT_EQ(lines.size(), 4 * perThread + 1);
    QSet<QByteArray> distinct(lines.begin(), lines.end() - 1);
    EXPECT_EQ(distinct.size(), 4 * perThread);
    // A line with both its proper start and its proper end was not mixed with another thread's.
    for (const QByteArray& l : distinct)
        EXPECT_TRUE(l.startsWith("thread ") && l.endsWith(QByteArray(40, 'z'))) << l.data();
}

TEST(DiagnosticsJournal, ReadLastLinesSkipsEmptyOnes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("health.log"));
    ASSERT_TRUE(kestrova::test::writeFile(file, "one\n\ntwo\nthree\n\n"));
    // Empty lines do not use up the count: asking for 2 skips the two blank lines around them and
    // gives "two" and "three".
    EXPECT_EQ(readLastLines(file, 2), (QStringList{"two", "three"}));
    EXPECT_EQ(readLastLines(file, 12), (QStringList{"one", "two", "three"}));
    EXPECT_TRUE(readLastLines(dir.filePath(QStringLiteral("missing")), 1).isEmpty());

    // A journal damaged into one 30 MB line: only the end is read, and the cut line is left out.
    QByteArray huge(30 * 1024 * 1024, 'x');
    huge += "\nlast\n";
    // Twelve lines are asked for, yet the one that begins before the part read is dropped rather
    // than returned in pieces.
    ASSERT_TRUE(kestrova::test::writeFile(file, huge));
    EXPECT_EQ(readLastLines(file, 12), (QStringList{"last"}));
}

// Decoding accepts just the form that encode writes. The rejected records lack a field, give the
// pid as text, write the time without its T and Z or with a fraction, or hold a pid outside 32
// bits; 2147483648 is one too many and must not wrap to a negative pid.
TEST(SessionMarker, RoundTripAndStrictDecoding) {
    const SessionMarker marker{4242, QDateTime(QDate(2026, 12, 21), QTime(18, 54, 20), Qt::UTC), "1.0.0"};
    EXPECT_EQ(marker.encode(), R"({"pid":4242,"started":"2026-12-21T18:54:20Z","version":"1.0.0"})");
    EXPECT_EQ(SessionMarker::decode(marker.encode()), marker);
    EXPECT_EQ(SessionMarker::decode(R"({"pid":-2147483648,"started":"2026-12-21T18:54:20Z","version":"1"})")->pid, INT32_MIN);
    for (const char* bad :
         {R"({"pid":1,"started":"2026-12-21T18:54:20Z"})",
          R"({"pid":"1","started":"2026-12-21T18:54:20Z","version":"1"})",
          R"({"pid":1,"started":"2026-12-21 18:54:20","version":"1"})",
          R"({"pid":1,"started":"2026-12-21T18:54:20.5Z","version":"1"})",
          R"({"pid":2147483648,"started":"2026-12-21T18:54:20Z","version":"1"})",
          R"({"pid":-2147483649,"started":"2026-12-21T18:54:20Z","version":"1"})",
          R"({"pid":18446744073709551615,"started":"2026-12-21T18:54:20Z","version":"1"})", "[]", "not json", ""})
        EXPECT_FALSE(SessionMarker::decode(bad).has_value()) << bad;
}

// Sets up the files of an earlier run in a folder of its own. The members depend on their order:
// the journal takes its path from dir, and the empty fake keeps the machine's real crash reports
// out of the results.
class PreviousSession : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DiagnosticsJournal journal{dir.filePath(QStringLiteral("Diagnostics"))};
    ScopedPort<CrashReports> reports{std::make_shared<FakeCrashReports>()};
    const QDateTime started{QDate(2026, 12, 20), QTime(8, 0, 0), Qt::UTC};

    // The check installs the crash hooks; the rest of this binary keeps the sanitizer's own handlers.
    struct sigaction savedSignals[6]{};
    // Read while the fixture is built, before a test can install the hooks.
    std::terminate_handler savedTerminate = std::get_terminate();
    // Shares its index with savedSignals, so both arrays must keep the same length and order.
    static constexpr int hooked[6] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP};
    void SetUp() override {
        for (int i = 0; i < 6; ++i)
            ::sigaction(hooked[i], nullptr, &savedSignals[i]);
    }
    void TearDown() override {
        for (int i = 0; i < 6; ++i)
            ::sigaction(hooked[i], &savedSignals[i], nullptr);
        std::set_terminate(savedTerminate);
    }

    // Stands in for a run of version 0.9 that did not remove its marker.
    void writeMarker(std::int32_t pid) {
        ASSERT_TRUE(
            kestrova::test::writeFile(journal.markerPath(), SessionMarker{pid, started, "0.9"}.encode()));
    }
    QString errors() const { return QString::fromUtf8(contents(journal.errorsLogPath())); }
};

// A marker with this process's own pid cannot belong to another running instance: the number was
// handed out again, so the earlier run is gone and left no clean exit.
TEST_F(PreviousSession, OwnPidMeansACrashAndIsJournalled) {
    writeMarker(static_cast<std::int32_t>(::getpid()));
    // The last line that is not empty is the one quoted as the last health reading.
    ASSERT_TRUE(kestrova::test::writeFile(journal.healthLogPath(), "h1\nlast reading ok\n\n"));
    const SessionVerdict verdict = journal.checkPreviousSession("1.0.0");
    EXPECT_EQ(verdict,
              SessionVerdict::endedUnexpectedly({static_cast<std::int32_t>(::getpid()), started, "0.9"}));
    EXPECT_TRUE(errors().endsWith("[error] session: The previous session (v0.9, started "
                                  "2026-12-20T08:00:00Z) did not exit cleanly \u2014 it "
                                  "crashed, hung until force-quit, or the computer lost power. Last health "
                                  "reading: last reading ok\n"));

    // The new marker is this run's.
    const auto fresh = SessionMarker::decode(contents(journal.markerPath()));
    // The check replaces the old marker, so the next start judges this run.
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->pid, ::getpid());
    EXPECT_EQ(fresh->version, "1.0.0");
    // This is the clean exit: with no marker left, the next start is a normal one.
    journal.removeSessionMarker();
    EXPECT_FALSE(QFile::exists(journal.markerPath()));
}

TEST_F(PreviousSession, DeadPidWithCrashReportAndNoHealthReading) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // reaped: nothing runs under this pid now
    writeMarker(child);
    // Takes over from the fixture's empty fake until the test ends. Of the two reports the journal
    // names the first, by its file name without the folder.
    ScopedPort<CrashReports> withReport(std::make_shared<FakeCrashReports>(
        QStringList{"/var/lib/systemd/coredump/core.kestrova.1000.b.77.1.zst", "/older"}));
    EXPECT_EQ(journal.checkPreviousSession("").kind, SessionVerdict::Kind::endedUnexpectedly);
    EXPECT_TRUE(
        errors().endsWith(" lost power. Crash report: core.kestrova.1000.b.77.1.zst. Last health reading: no "
                          "health reading\n"));
    // An empty version is written as a question mark.
    EXPECT_EQ(SessionMarker::decode(contents(journal.markerPath()))->version, "?");
}

TEST_F(PreviousSession, LivePidCountsOnlyWhenItRunsThisProgram) {
    // A forked copy runs this very executable: another live instance, a clean verdict.
    const pid_t twin = ::fork();
    if (twin == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(twin, 0);
    writeMarker(twin);
    // This check also overwrote the marker with the test's own pid, so the marker has to be
    // written again for the second half.
    EXPECT_EQ(journal.checkPreviousSession("1"), SessionVerdict::normal());
    ::kill(twin, SIGKILL);
    ::waitpid(twin, nullptr, 0);

    // The same pid held by another program (pid reuse after a reboot) does not hide a crash.
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(stranger, 0);
    // Until the exec has happened, the child still shows this test's program and would pass for
    // another instance. The loop looks 200 times, 10 ms apart, so about 2 s at most. The link
    // gives the resolved path, which is why /bin/sleep is expected under /usr/bin.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 200; ++i, ::usleep(10000))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(stranger)).symLinkTarget() == "/usr/bin/sleep")
                return true;
        return false;
    }());
    writeMarker(stranger);
    EXPECT_EQ(journal.checkPreviousSession("1").kind, SessionVerdict::Kind::endedUnexpectedly);
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

// No marker is a normal start; a bad one counts as none, and is kept aside with the reason.
TEST_F(PreviousSession, NoMarkerOrBadMarkerIsNormal) {
    EXPECT_EQ(journal.checkPreviousSession("1"), SessionVerdict::normal());
    EXPECT_FALSE(errors().contains("session:"));
    const QByteArray bad = R"({"pid":1,"started":"yesterday","version":"1"})";
    ASSERT_TRUE(kestrova::test::writeFile(journal.markerPath(), bad));
    EXPECT_EQ(journal.checkPreviousSession("1"), SessionVerdict::normal());
    // The rejected bytes are kept unchanged.
    EXPECT_EQ(contents(journal.markerPath() + ".corrupt"), bad);
    // Set-asides go to the program's own journal.
    const QByteArray shared = contents(DiagnosticsJournal::shared().errorsLogPath());
    EXPECT_TRUE(
        shared.contains("session.marker could not be read (it does not hold the record as this version "
                        "writes it); it was kept as session.marker.corrupt"))
        << shared.toStdString();
    // A bad marker does not keep this run from leaving a valid one of its own.
    EXPECT_TRUE(SessionMarker::decode(contents(journal.markerPath())).has_value());
}

// Named pipes at the marker's and both journals' names: the check neither waits on them nor writes into
// them. Each is moved aside unopened, and the journal goes on in a new file.
TEST_F(PreviousSession, PipesInPlaceOfTheDiagnosticsFilesAreMovedAsideUnopened) {
    QDir().mkpath(journal.folder());
    for (const QString& path : {journal.markerPath(), journal.errorsLogPath(), journal.healthLogPath()}) {
        // mkfifo fails on a name that is taken, so whatever is there goes first.
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    }
    // Opening a pipe for reading waits until someone opens it for writing. Nobody does here, so a
    // check that opened one would hang at this call.
    EXPECT_EQ(journal.checkPreviousSession("1"), SessionVerdict::normal());
    for (const QString& path : {journal.markerPath(), journal.errorsLogPath(), journal.healthLogPath()}) {
        struct stat aside {};
        // Looks at the name without opening it, so the test cannot block on the pipe either.
        ASSERT_EQ(::lstat(QFile::encodeName(path + ".corrupt").constData(), &aside), 0) << path.toStdString();
        EXPECT_TRUE(S_ISFIFO(aside.st_mode));
        QFile::remove(path + ".corrupt");
    }
    const QByteArray shared = contents(DiagnosticsJournal::shared().errorsLogPath());
    EXPECT_TRUE(shared.contains("errors.log could not be read (it is a named pipe, not a file)"))
        << shared.toStdString();
    EXPECT_TRUE(shared.contains("health.log could not be read (it is a named pipe, not a file)"));
    EXPECT_TRUE(shared.contains("session.marker could not be read (it is a named pipe, not a file)"));
    EXPECT_TRUE(SessionMarker::decode(contents(journal.markerPath())).has_value());
}

// The texts carry no time or level, unlike ordinary journal lines, and bring their own line feed.
// A signal without a hook gives an empty text, not a null pointer.
TEST(CrashCapture, SignalLinesUseLinuxNumbersAndWords) {
    EXPECT_STREQ(fatalSignalLine(SIGSEGV),
                 "FATAL signal SIGSEGV (bad memory access) \u2014 see the system crash report\n");
    EXPECT_STREQ(fatalSignalLine(SIGBUS),
                 "FATAL signal SIGBUS (bad memory alignment) \u2014 see the system crash report\n");
    EXPECT_STREQ(
        fatalSignalLine(SIGILL),
        "FATAL signal SIGILL (illegal instruction / C++ runtime trap) \u2014 see the system crash report\n");
    EXPECT_STREQ(fatalSignalLine(SIGABRT),
                 "FATAL signal SIGABRT (abort) \u2014 see the system crash report\n");
    EXPECT_STREQ(fatalSignalLine(SIGFPE),
                 "FATAL signal SIGFPE (arithmetic error) \u2014 see the system crash report\n");
    EXPECT_STREQ(fatalSignalLine(SIGTRAP),
                 "FATAL signal SIGTRAP (C++ runtime trap) \u2014 see the system crash report\n");
    EXPECT_STREQ(fatalSignalLine(SIGUSR1), ""); // 10, which is SIGBUS elsewhere
}

// Thirty frames go in and f0 to f11 come out; an empty reason is printed as "no reason".
TEST(CrashCapture, ExceptionMessageKeepsTwelveFrames) {
    QStringList frames;
    for (int i = 0; i < 30; ++i)
        frames << QStringLiteral("f%1").arg(i);
    EXPECT_EQ(
        uncaughtExceptionMessage("std::runtime_error", "", frames),
        "std::runtime_error: no reason \u2014 f0 | f1 | f2 | f3 | f4 | f5 | f6 | f7 | f8 | f9 | f10 | f11");
    EXPECT_EQ(uncaughtExceptionMessage("E", "why", {"a"}), "E: why \u2014 a");
}

// The hook adds its line and then lets the signal end the process, so the parent sees a death by
// SIGSEGV and not an ordinary exit. Existing text stays in front of the new line.
TEST(CrashCapture, ForkedChildLeavesItsLineAndDiesBySigsegv) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("errors.log"));
    ASSERT_TRUE(kestrova::test::writeFile(file, "before\n"));
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        installCrashCapture(file);
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    // The assertion runs in the parent alone, as the child has left by a signal or through _exit.
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(contents(file), QByteArray("before\n") + fatalSignalLine(SIGSEGV));
}

TEST(CrashCapture, UncaughtExceptionIsJournalledBeforeTheAbort) {
    QTemporaryDir dir;
    // In this style the death test starts the binary again instead of just forking, and the new
    // process runs this body from its top up to EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child is this binary started afresh and runs this body again: it keeps the folder it inherits.
    ::setenv("KESTROVA_DIAGNOSTICS_DIR", QFile::encodeName(dir.path()).constData(), 0);
    // Read back from the environment, because in the child dir is a different new folder. The 0
    // passed to setenv keeps a value that is already set, so parent and child agree on the
    // parent's folder.
    const QString folder = qEnvironmentVariable("KESTROVA_DIAGNOSTICS_DIR");
    const auto crash = [] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        installCrashCapture(DiagnosticsJournal::shared().errorsLogPath());
        // Thrown on a thread of its own so that nothing catches it.
        std::thread([] { throw std::runtime_error("boom"); }).join();
    };
    // The call to crash() is carried out in the child; the parent checks how that child died.
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGABRT), "");
    ::unsetenv("KESTROVA_DIAGNOSTICS_DIR");
    const QByteArray log = contents(folder + QStringLiteral("/errors.log"));
    EXPECT_TRUE(log.contains("[fatal] exception: std::runtime_error: boom \u2014 ")) << log.data();
    // Two lines are left in this order: the exception with its reason, then the signal line from
    // the abort that ends the process.
    EXPECT_TRUE(log.endsWith(fatalSignalLine(SIGABRT))) << log.data();
}
