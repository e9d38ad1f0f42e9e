#include "platform/DirectFileIO.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestrova::platform {
namespace {

// O_DIRECT for the cache bypass (set after the open, so a filesystem that refuses it is told apart
// from one where the file cannot be made), fsync for the flush: ext4, xfs and btrfs send the device a
// cache flush with it.
class LinuxDirectFileIO final : public DirectFileIO {
public:
    std::optional<std::uint64_t> availableBytes(const QString& path) const override {
        // The benchmark's folder does not exist before the first run: ask the nearest folder that does,
        // which lies on the same filesystem unless a mount point sits in between, and then it is that
        // mount point that exists.
        QString at = QDir::cleanPath(path);
        while (!at.isEmpty() && !QFileInfo::exists(at)) {
            const QString up = QFileInfo(at).path();
            if (up == at) break;
            at = up;
        }
        struct statvfs s {};
        if (at.isEmpty() || ::statvfs(QFile::encodeName(at).constData(), &s) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(s.f_bavail) * static_cast<std::uint64_t>(s.f_frsize);
    }

    bool makeFolder(const QString& path) override { return QDir().mkpath(path); }

    int openScratch(const QString& path, int& error) override {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        error = fd < 0 ? errno : 0;
        return fd;
    }

    int bypassCache(int fd) override {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return errno;
        // Some filesystems accept the flag and drop it; only one that kept it bypasses the cache.
        const int now = ::fcntl(fd, F_GETFL);
        return now >= 0 && (now & O_DIRECT) ? 0 : EINVAL;
    }

    std::int64_t seekToStart(int fd) override { return ::lseek(fd, 0, SEEK_SET); }

    std::int64_t write(int fd, const void* data, std::int64_t length) override {
        return ::write(fd, data, static_cast<std::size_t>(length));
    }
    std::int64_t read(int fd, void* data, std::int64_t length) override {
        return ::read(fd, data, static_cast<std::size_t>(length));
    }
    std::int64_t readAt(int fd, void* data, std::int64_t length, std::int64_t offset) override {
        return ::pread(fd, data, static_cast<std::size_t>(length), offset);
    }
    int flush(int fd) override { return ::fsync(fd); }
    void close(int fd) override { ::close(fd); }

    bool remove(const QString& path) override {
        const QByteArray name = QFile::encodeName(path);
        return ::unlink(name.constData()) == 0 || errno == ENOENT;
    }
};

} // namespace

std::shared_ptr<DirectFileIO> DirectFileIO::makeDefault() { return std::make_shared<LinuxDirectFileIO>(); }

} // namespace kestrova::platform
