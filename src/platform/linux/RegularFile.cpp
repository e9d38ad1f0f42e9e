#include "platform/RegularFile.h"

#include "platform/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::platform {
namespace {

using Outcome = RegularFileRead::Outcome;

QString kindOf(unsigned mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

RegularFileRead failed(int error) {
    RegularFileRead r;
    r.outcome = error == ENOENT || error == ENOTDIR ? Outcome::absent : Outcome::failed;
    r.error = error;
    return r;
}

// What `st` is as a file to read: refused unless regular and within the cap.
RegularFileRead judged(const struct stat& st, qint64 maxBytes) {
    RegularFileRead r;
    r.size = st.st_size;
    r.mode = st.st_mode;
    if (!S_ISREG(st.st_mode))
        r.outcome = Outcome::notRegular;
    else if (maxBytes >= 0 && st.st_size > maxBytes)
        r.outcome = Outcome::tooLarge;
    else
        r.outcome = Outcome::read;
    return r;
}

} // namespace

QString RegularFileRead::reason() const {
    switch (outcome) {
    case Outcome::read:
        return {};
    case Outcome::absent:
        return QStringLiteral("it does not exist");
    case Outcome::notRegular:
        return QStringLiteral("it is ") + kindOf(mode) + QStringLiteral(", not a file");
    case Outcome::tooLarge:
        return QStringLiteral("it holds %1 bytes, far more than it ever should").arg(size);
    case Outcome::failed:
        return QString::fromLocal8Bit(std::strerror(error));
    }
    return {};
}

RegularFileRead checkRegularFile(const QString& path, qint64 maxBytes) {
    struct stat st {};
    if (path.isEmpty()) return failed(ENOENT);
    if (::stat(nativePath(path).constData(), &st) != 0) return failed(errno);
    return judged(st, maxBytes);
}

namespace {

// Opens what checkRegularFile judged a file, without waiting, and judges what was opened: -1 with
// `r` saying why, or the descriptor with `r` read (its size set).
int openJudged(const QString& path, qint64 maxBytes, RegularFileRead& r) {
    // Judged before opening: opening a device can have effects of its own, and a FIFO opened for
    // reading waits for a writer. The open below never waits, and its own check closes the gap.
    r = checkRegularFile(path, maxBytes);
    if (!r.ok()) return -1;
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r = failed(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r = failed(errno);
        ::close(fd);
        return -1;
    }
    r = judged(st, maxBytes);
    if (r.ok()) return fd;
    ::close(fd);
    return -1;
}

// Appends the rest of `fd` from `offset` to r.bytes, at most `limit` bytes in all; true when there was
// more (a file still growing).
bool readRest(int fd, off_t offset, qint64 limit, RegularFileRead& r) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r = failed(errno == ENOENT ? EIO : errno);
            return false;
        }
        if (n == 0) return false;
        if (r.bytes.size() + n > limit) {
            r.bytes.append(buffer, static_cast<qsizetype>(limit - r.bytes.size()));
            r.size = offset + n;
            return true;
        }
        r.bytes.append(buffer, n);
        offset += n;
    }
}

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes) {
    RegularFileRead r;
    const int fd = openJudged(path, maxBytes, r);
    if (fd < 0) return r;
    const qint64 limit = maxBytes >= 0 ? maxBytes : std::numeric_limits<qint64>::max() - 1;
    r.bytes.reserve(static_cast<qsizetype>(std::min<qint64>(r.size, limit)));
    if (readRest(fd, 0, limit, r)) {
        // Grown past the cap while it was read: refused like a file that was too large from the start.
        r.outcome = Outcome::tooLarge;
        r.bytes.clear();
    }
    ::close(fd);
    return r;
}

RegularFileRead readRegularFileTail(const QString& path, qint64 window) {
    RegularFileRead r;
    const int fd = openJudged(path, -1, r);
    if (fd < 0) return r;
    const qint64 size = r.size;
    const off_t from = static_cast<off_t>(std::max<qint64>(0, size - window));
    readRest(fd, from, window, r); // what grew meanwhile is past the window
    r.size = size;
    ::close(fd);
    return r;
}

int openRegularForAppend(const QString& path, RegularFileRead& refused) {
    const QByteArray native = nativePath(path);
    refused = RegularFileRead{};
    // A device is never opened; O_NONBLOCK makes a FIFO without a reader fail at once instead of
    // waiting for one, and fstat refuses one that had a reader.
    if (RegularFileRead before = checkRegularFile(path, -1);
        before.outcome != Outcome::absent && !before.ok()) {
        refused = before;
        return -1;
    }
    const int fd =
        ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        refused = failed(errno);
        if (refused.error == ENXIO) refused.outcome = Outcome::notRegular, refused.mode = S_IFIFO;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused = judged(st, -1);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int renameWithoutReplacing(const QString& from, const QString& to) {
    const int rc = ::renameat2(AT_FDCWD, nativePath(from).constData(), AT_FDCWD, nativePath(to).constData(),
                               RENAME_NOREPLACE);
    return rc == 0 ? 0 : errno;
}

} // namespace kestrova::platform
