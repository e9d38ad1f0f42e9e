/*
 * Checks how a process's open files are read from /proc: first the access-mode parser alone on
 * literal text, then a full listing of this test process, where the expected descriptors are known
 * because the test opened them itself.
 */
#include "platform/linux/ProcOpenFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using kestrova::platform::OpenFileReading;
using kestrova::platform::linux_::ProcOpenFiles;

namespace {

TEST(ProcOpenFiles, FlagsLineGivesTheAccessMode) {
    // The value is octal and its two lowest bits hold the access mode: 0100001 ends in 1 and
    // 02000002 in 2, both writable, while 0100000 ends in 0. An empty or absent value counts as
    // not writable.
    const std::pair<const char*, bool> cases[] = {
        {"pos:\t0\nflags:\t0100001\nmnt_id:\t29\n", true}, // O_WRONLY | O_LARGEFILE
        {"pos:\t0\nflags:\t02000002\n", true},              // O_RDWR | O_CLOEXEC
        {"pos:\t0\nflags:\t0100000\n", false},              // O_RDONLY
        {"flags:\t\n", false},
        {"pos:\t0\n", false},
        {"", false},
    };
    for (const auto& [text, writable] : cases) EXPECT_EQ(ProcOpenFiles::writableFlags(text), writable) << text;
}

TEST(ProcOpenFiles, OwnDescriptorsAgreeWithProc) {
    QTemporaryDir dir;
    const std::string written = dir.filePath("take.wav").toStdString();
    const std::string both = dir.filePath("both.wav").toStdString();
    const int w = ::open(written.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int rw = ::open(both.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The same file as w, so writable must follow each descriptor's own mode and not the path.
    const int r = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(w, 0);
    ASSERT_GE(rw, 0);
    ASSERT_GE(r, 0);
    // Takes the lowest free descriptor from 300 up, which puts it past the limit of 255 passed
    // below.
    const int high = ::fcntl(w, F_DUPFD_CLOEXEC, 300);
    ASSERT_GE(high, 300);

    ProcOpenFiles reader;
    const auto files = reader.openFiles(qint32(::getpid()), 255);
    const auto at = [&](int fd) {
        return std::find_if(files.cbegin(), files.cend(), [fd](const OpenFileReading& f) { return f.descriptor == fd; });
    };
    ASSERT_NE(at(w), files.cend());
    EXPECT_EQ(at(w)->path.toStdString(), written);
    EXPECT_TRUE(at(w)->writable);
    ASSERT_NE(at(rw), files.cend());
    EXPECT_TRUE(at(rw)->writable);
    ASSERT_NE(at(r), files.cend());
    EXPECT_FALSE(at(r)->writable);
    EXPECT_EQ(at(high), files.cend()); // beyond the highest descriptor asked for
    EXPECT_TRUE(std::is_sorted(files.cbegin(), files.cend(),
                               [](const auto& a, const auto& b) { return a.descriptor < b.descriptor; }));
    for (const int fd : {w, rw, r, high}) ::close(fd);

    // Gone, or no process at all: nothing.
    EXPECT_TRUE(reader.openFiles(0, 255).empty());
    // This root has no entry for the pid, though the process is alive.
    EXPECT_TRUE(ProcOpenFiles(dir.path()).openFiles(qint32(::getpid()), 255).empty());
}

} // namespace
