// GIO's trash on a disk filesystem, in a home of the test's own: what lands in the trash, what GIO refuses
// and how a refusal reads.
#include "TrashSandbox.h"
#include "TestEnv.h"
#include "platform/linux/GioTrash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kestrova::platform::linux_::GioTrash;

namespace {

// The home trash that the tests inspect directly, with the item's record under "info" and the item
// itself under "files".
QString trashFolder() {
    return kestrova::test::trashSandboxHome() + "/.local/share/Trash";
}

TEST(RealTrash, MovesIntoTheHomeTrashWithTheOriginalPath) {
    const QString folder = kestrova::test::trashSandboxFolder("real");
    // The space in the name is deliberate: it makes the recorded path differ from the real one, as
    // "report%201.txt".
    const QString item = folder + "/report 1.txt";
    ASSERT_TRUE(kestrova::test::writeFile(item, "contents"));
    const QString target = folder + "/target";
    QDir().mkpath(target);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder + "/link").constData()), 0);

    GioTrash trash;
    // An empty optional means the move succeeded; a refusal comes back as its text.
    EXPECT_EQ(trash.moveToTrash(item), std::nullopt);
    EXPECT_EQ(trash.moveToTrash(folder + "/link"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(item));
    // The link moved as a link; its target stays.
    EXPECT_TRUE(QFileInfo(target).isDir());

    bool found = false;
    // The name of a record is not assumed, because a trashed item may get another name when its
    // own is taken. The records are searched by content instead.
    for (const QFileInfo& info : QDir(trashFolder() + "/info").entryInfoList({"*.trashinfo"}, QDir::Files)) {
        QFile f(info.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        if (!text.contains("report%201.txt")) continue;
        found = true;
        // Skips the five characters of "Path=" and takes the rest of that line, so
        // "Path=/h/report%201.txt" gives "/h/report%201.txt", which is then decoded.
        const qsizetype start = text.indexOf("Path=") + 5;
        const QByteArray path = text.mid(start, text.indexOf('\n', start) - start);
        EXPECT_EQ(QUrl::fromPercentEncoding(path), item);
        // completeBaseName drops only the last suffix: "report 1.txt.trashinfo" gives "report
        // 1.txt", where baseName would stop at "report 1".
        EXPECT_TRUE(QFileInfo::exists(trashFolder() + "/files/" + info.completeBaseName()));
    }
    // Without this the test would pass when no record matched, as the checks in the loop would
    // never run.
    EXPECT_TRUE(found);

    QProcess list;
    list.start("trash-list", {});
    // Also false when the program cannot be started, hence the message.
    ASSERT_TRUE(list.waitForFinished(30000)) << "trash-list (trash-cli) is needed";
    EXPECT_TRUE(QString::fromUtf8(list.readAllStandardOutput()).contains(item));
}

TEST(RealTrash, RefusesTmpfsAndLeavesTheFile) {
    // The process id keeps runs at the same time from sharing a file.
    QFile shm("/dev/shm/kestrova-trash-test-" + QString::number(::getpid()));
    ASSERT_TRUE(shm.open(QIODevice::WriteOnly));
    shm.write("x");
    shm.close();
    const auto reason = GioTrash().moveToTrash(shm.fileName());
    EXPECT_TRUE(QFileInfo::exists(shm.fileName()));
    // Removed after its existence is checked but before the assertion, which would otherwise leave
    // it behind on failure.
    shm.remove();
    ASSERT_TRUE(reason.has_value());
    EXPECT_EQ(*reason, "Trashing on system internal mounts is not supported");
}

// A read-only folder cannot give up its items. As root the kernel would allow it, so the move then runs
// in a child that has become an ordinary user.
TEST(RealTrash, ReadOnlyFolderReadsPermissionDenied) {
    const QString folder = kestrova::test::trashSandboxFolder("readonly");
    const QString item = folder + "/locked/file";
    ASSERT_TRUE(kestrova::test::writeFile(item, "x"));
    GioTrash trash;
    std::optional<QString> reason;
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(folder + "/locked").constData(), 0555);
        reason = trash.moveToTrash(item);
    } else {
        const uid_t nobody = 65534;
        const QString home = kestrova::test::trashSandboxHome();
        // The trash folders are made ready for the ordinary user beforehand, so that the refusal
        // can come only from the locked folder.
        for (const QString& dir : {trashFolder(), trashFolder() + "/files", trashFolder() + "/info"}) {
            QDir().mkpath(dir);
            ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), nobody, nobody), 0);
        }
        // Let the ordinary user walk down to the item.
        for (QString dir = folder + "/locked"; dir.startsWith(QStringLiteral(KESTROVA_SANDBOX_ROOT));
             dir = QFileInfo(dir).absolutePath())
            ::chmod(QFile::encodeName(dir).constData(), 0755);
        ::chown(QFile::encodeName(folder + "/locked").constData(), nobody, nobody);
        ::chmod(QFile::encodeName(folder + "/locked").constData(), 0555);
        // GIO's defaults are read once, before the child is made.
        ASSERT_EQ(trash.moveToTrash(home + "/missing-" + QString::number(::getpid())).has_value(), true);
        // After the fork the child has its own copy of memory, so its result can reach the parent
        // only through a pipe.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            // The group has to change first: once the user id is given up, the process may no
            // longer change its group.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
            const auto r = trash.moveToTrash(item);
            // A successful move is sent as "moved", which fails the final comparison.
            const QByteArray text = r ? r->toUtf8() : QByteArray("moved");
            (void)!::write(pipeFds[1], text.constData(), text.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char buffer[256] = {};
        // The parent has closed its own write end, so this returns 0 instead of waiting forever if
        // the child dies without writing.
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Exit code 3, from a failed change of user, stops the test here.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        reason = QString::fromUtf8(buffer, n > 0 ? n : 0);
    }
    ::chmod(QFile::encodeName(folder + "/locked").constData(), 0755);
    EXPECT_TRUE(QFileInfo::exists(item));
    EXPECT_EQ(reason, QStringLiteral("Permission denied"));
}

} // namespace
