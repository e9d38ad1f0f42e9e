#include "aiusage/TranscriptScan.h"

#include "core/Log.h"

#include <QDir>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kestrova::aiusage::transcript_scan {

namespace {

// Kernel and virtual file systems: nothing an agent writes lives there, and walking them can block.
bool isPseudoFileSystem(int dirFd) {
    struct statfs fs {};
    if (fstatfs(dirFd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x19800202UL: // mqueue
    case 0x62656570UL: // configfs
    case 0x65735543UL: // fusectl
        return true;
    default:
        return false;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct RootScan {
    const TranscriptRoot& root;
    const QMap<QString, std::uint64_t>& given;
    ScanOutcome& out;
    QSet<QString>& handled;
    TranscriptParser& parser;
    std::int64_t files = 0;
    std::int64_t records = 0;
    std::string pending;
    std::string chunk;

    void parseBlock(std::string_view block, const QString& path, const QString& folder) {
        std::size_t from = 0;
        while (from < block.size()) {
            const std::size_t end = block.find('\n', from);
            const std::string_view line = block.substr(from, end - from);
            from = end + 1;
            if (!TranscriptParser::lineMentionsUsage(line)) continue;
            ParsedLine parsed = parser.parse(line, root.format, root.label, folder);
            if (parsed.outcome == ParsedLine::Outcome::unreadable) ++out.unreadableLines;
            if (!parsed.record) continue;
            out.records.append(ScannedRecord{path, std::move(parsed.ids), std::move(*parsed.record)});
            ++records;
        }
    }

    // Returns the offset reached: just after the last line feed handled.
    std::uint64_t readFrom(int fd, std::uint64_t start, const QString& path, const QString& folder) {
        std::uint64_t consumed = 0;
        pending.clear();
        chunk.resize(chunkBytes);
        for (;;) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.bytesRead += n;
            const std::size_t searchFrom = pending.size();
            pending.append(chunk.data(), static_cast<std::size_t>(n));
            const auto* base = pending.data();
            const void* last = memrchr(base + searchFrom, '\n', pending.size() - searchFrom);
            if (last) {
                const std::size_t blockSize = static_cast<const char*>(last) - base + 1;
                parseBlock(std::string_view(base, blockSize), path, folder);
                consumed += blockSize;
                pending.erase(0, blockSize);
            } else if (pending.size() > TranscriptParser::maxLineBytes) {
                // Never parsed; the rest of the line, up to its line feed, reads later as a line of its own.
                consumed += pending.size();
                pending.clear();
                ++out.unreadableLines;
            }
        }
        pending.clear();
        pending.shrink_to_fit();
        return start + consumed;
    }

    void handleFile(int dirFd, const char* name, const QString& path, const QString& folder) {
        if (handled.contains(path)) return; // an earlier root already took it in this scan
        struct stat st {};
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
        handled.insert(path);
        ++files;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const std::uint64_t stored = given.value(path, 0);
        const std::uint64_t start = size < stored ? 0 : stored;
        if (start >= size) {
            out.offsets.insert(path, size);
            return;
        }
        // O_NONBLOCK: a FIFO swapped in after the check must not hang the scan.
        FileDescriptor fd(openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) return;
        struct stat opened {};
        if (fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
        if (lseek(fd.get(), static_cast<off_t>(start), SEEK_SET) < 0) return;
        out.offsets.insert(path, readFrom(fd.get(), start, path, folder));
    }

    void walk(const QString& dirPath, bool isRoot) {
        const QByteArray native = QFile::encodeName(dirPath);
        // The root itself may be a link (a moved ~/.claude); below it, links are never followed.
        FileDescriptor fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW)));
        if (fd.get() < 0 || isPseudoFileSystem(fd.get())) return;
        DIR* dir = fdopendir(fd.get());
        if (!dir) return;
        fd.release();
        QStringList subfolders;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue; // hidden, and "." and ".."
            const QString path = dirPath + u'/' + QFile::decodeName(name);
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                subfolders.append(path);
            } else if (type == DT_REG) {
                const std::size_t len = std::strlen(name);
                if (len > 6 && std::strcmp(name + len - 6, ".jsonl") == 0) handleFile(dirfd(dir), name, path, dirPath);
            }
        }
        closedir(dir);
        // One open folder at a time, however deep the tree.
        for (const QString& sub : std::as_const(subfolders)) walk(sub, false);
    }
};

} // namespace

ScanOutcome scanTranscripts(const QMap<QString, std::uint64_t>& offsets, const QList<TranscriptRoot>& roots) {
    ScanOutcome out;
    out.offsets = offsets;
    QSet<QString> handled;
    TranscriptParser parser;
    for (const TranscriptRoot& root : roots) {
        const QString path = QDir::cleanPath(root.url.toLocalFile());
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (path.isEmpty() || ::stat(native.constData(), &st) != 0) {
            out.stats.insert(root.id, TranscriptSourceStats{0, 0, false, true});
            continue;
        }
        if (::access(native.constData(), R_OK) != 0) {
            core::logTranscriptFolderUnreadable(path);
            out.stats.insert(root.id, TranscriptSourceStats{0, 0, true, false});
            continue;
        }
        RootScan scan{root, offsets, out, handled, parser, 0, 0, {}, {}};
        scan.walk(path, true);
        out.stats.insert(root.id, TranscriptSourceStats{scan.files, scan.records, true, true});
    }

    if (!out.records.isEmpty() || !offsets.isEmpty()) return out;
    if (roots.isEmpty()) {
        out.error = noRootsText;
        return out;
    }
    QStringList missing;
    for (const TranscriptRoot& root : roots)
        if (!out.stats.value(root.id).exists) missing.append(root.label);
    if (missing.size() == roots.size())
        out.error = allMissingText;
    else if (!missing.isEmpty())
        out.error = someMissingPrefix + missing.join(QStringLiteral(", "));
    return out;
}

} // namespace kestrova::aiusage::transcript_scan
