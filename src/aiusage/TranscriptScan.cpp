#include "aiusage/TranscriptScan.h"

#include "core/Log.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>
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

// A transcript found by the walk, to be read from `start`.
struct FileJob {
    QString path;     // as recorded in offsets and records
    QByteArray native; // the file's own bytes, to open: a name that is not UTF-8 does not survive `path`
    QString folder;
    const TranscriptRoot* root = nullptr;
    std::size_t rootIndex = 0;
    std::uint64_t start = 0;
    std::optional<std::uint64_t> tail; // stored with `start`
};

struct FileResult {
    QList<ScannedRecord> records;
    std::int64_t unreadableLines = 0;
    std::int64_t bytesRead = 0;
    std::optional<std::uint64_t> offset; // empty when it did not open as a regular file
    std::optional<std::uint64_t> tail;
};

// Reads transcripts one at a time into a buffer of its own; one per reading thread.
class FileReader {
public:
    void read(const FileJob& job, FileResult& result) {
        // O_NOFOLLOW as for the folders the walk opens; O_NONBLOCK: a FIFO swapped in after the walk's
        // check must not hang the scan.
        FileDescriptor fd(::open(job.native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) return;
        struct stat opened {};
        if (fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
        std::uint64_t start = job.start;
        // Rewritten below the offset since the last scan: what follows the offset is not what was
        // left unread, so read it all again (the ledger files a message it has counted only once).
        if (start > 0 && job.tail && tailHash(fd.get(), start) != job.tail) start = 0;
        if (lseek(fd.get(), static_cast<off_t>(start), SEEK_SET) < 0) return;
        // Read through once from the offset: ask for the rest at once, so that a file no longer in the
        // page cache comes from the disk while the lines before are parsed.
        posix_fadvise(fd.get(), static_cast<off_t>(start), 0, POSIX_FADV_SEQUENTIAL);
        posix_fadvise(fd.get(), static_cast<off_t>(start), 0, POSIX_FADV_WILLNEED);
        result.offset = start + readFrom(fd.get(), start, job, result);
        result.tail = tailHash(fd.get(), *result.offset);
    }

private:
    TranscriptParser parser_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;

    // `at` is the block's position in the file.
    void parseBlock(std::string_view block, std::uint64_t at, const FileJob& job, FileResult& result) {
        std::size_t from = 0;
        while (from < block.size()) {
            const std::size_t end = block.find('\n', from);
            const std::string_view line = block.substr(from, end - from);
            const std::uint64_t lineAt = at + from;
            from = end + 1;
            if (!TranscriptParser::lineMentionsUsage(line)) continue;
            ParsedLine parsed = parser_.parse(line, job.root->format, job.root->label, job.folder);
            if (parsed.outcome == ParsedLine::Outcome::unreadable) ++result.unreadableLines;
            if (!parsed.record) continue;
            if (parsed.ids.isEmpty()) parsed.ids.messageId = lineId(job.path, lineAt, line);
            result.records.append(ScannedRecord{job.path, std::move(parsed.ids), std::move(*parsed.record)});
        }
    }

    // Returns the bytes consumed: up to just after the last line feed handled. Chunks are read straight
    // in after the part line held back from the one before, so no byte is copied but that part line; the
    // buffer grows only while one line is longer than it.
    std::uint64_t readFrom(int fd, std::uint64_t start, const FileJob& job, FileResult& result) {
        std::uint64_t consumed = 0;
        std::size_t held = 0;
        for (;;) {
            if (capacity_ - held < chunkBytes / 4) {
                const std::size_t grown = capacity_ ? 2 * capacity_ : chunkBytes;
                auto bigger = std::make_unique<char[]>(grown);
                if (held) std::memcpy(bigger.get(), buffer_.get(), held);
                buffer_ = std::move(bigger);
                capacity_ = grown;
            }
            char* base = buffer_.get();
            const ssize_t n = ::read(fd, base + held, std::min(chunkBytes, capacity_ - held));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            result.bytesRead += n;
            const std::size_t searchFrom = held;
            held += static_cast<std::size_t>(n);
            const void* last = memrchr(base + searchFrom, '\n', held - searchFrom);
            if (last) {
                const std::size_t blockSize = static_cast<const char*>(last) - base + 1;
                parseBlock(std::string_view(base, blockSize), start + consumed, job, result);
                consumed += blockSize;
                held -= blockSize;
                std::memmove(base, base + blockSize, held);
            } else if (held > TranscriptParser::maxLineBytes) {
                // Never parsed; the rest of the line, up to its line feed, reads later as a line of its own.
                consumed += held;
                held = 0;
                ++result.unreadableLines;
            }
        }
        // A line longer than a chunk grew the buffer; let it go rather than hold it between files.
        if (capacity_ > 4 * chunkBytes) {
            buffer_.reset();
            capacity_ = 0;
        }
        return consumed;
    }
};

// Reads every job on up to four threads and hands each result to `take` in job order, as soon as it
// and all before it are read, so that only the files in flight hold their records. One thread at a time
// takes results, outside the lock: the others go on reading meanwhile rather than wait for it.
template <typename Take>
void readAll(const std::vector<FileJob>& jobs, Take take) {
    std::vector<FileResult> results(jobs.size());
    std::vector<char> ready(jobs.size(), 0);
    std::mutex lock;
    std::size_t taken = 0;
    bool taking = false;
    const std::size_t threads =
        std::min<std::size_t>(jobs.size(), static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, 4)));
    // Reading runs at most this many files ahead of taking, so that the records waiting stay few.
    const std::size_t ahead = 4 * threads;
    std::condition_variable advanced;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        FileReader reader;
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
            {
                // The file at `taken` is always being read by a thread that is not waiting here.
                std::unique_lock guard(lock);
                advanced.wait(guard, [&] { return i < taken + ahead; });
            }
            reader.read(jobs[i], results[i]);
            std::unique_lock guard(lock);
            ready[i] = 1;
            if (taking) continue; // the taking thread comes to this result when it reaches it
            taking = true;
            while (taken < jobs.size() && ready[taken]) {
                const std::size_t t = taken;
                guard.unlock();
                take(jobs[t], results[t]);
                results[t] = {};
                guard.lock();
                ++taken;
                advanced.notify_all();
            }
            taking = false;
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back([&work] {
            ::pthread_setname_np(::pthread_self(), "Kestrova.scan"); // named, as every thread of ours is
            work();
        });
    work();
    for (std::thread& helper : helpers) helper.join();
}

struct RootScan {
    const TranscriptRoot& root;
    std::size_t rootIndex;
    const QMap<QString, std::uint64_t>& given;
    const QMap<QString, std::uint64_t>& tails;
    ScanOutcome& out;
    QSet<QString>& handled;
    std::vector<FileJob>& jobs;
    const std::optional<QDateTime>& changedSince;
    std::int64_t files = 0;

    // A file exactly as long as its offset holds nothing new, unless it was replaced by one of the same
    // size: its fingerprint tells, and is read only for a file whose inode changed (ctime, which no
    // tool sets back) since the last scan began.
    bool mayHaveBeenReplaced(const struct stat& st, std::uint64_t stored, bool hasTail) const {
        if (!hasTail || stored == 0 || static_cast<std::uint64_t>(st.st_size) != stored) return false;
        if (!changedSince) return true;
        const qint64 changedMs = qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1'000'000;
        // A margin for file systems that keep times to the second or two.
        return changedMs >= changedSince->toMSecsSinceEpoch() - 2000;
    }

    void handleFile(int dirFd, const char* name, const QString& path, const QByteArray& native, const QString& folder) {
        if (handled.contains(path)) return; // an earlier root already took it in this scan
        struct stat st {};
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
        handled.insert(path);
        ++files;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const std::uint64_t stored = given.value(path, 0);
        const std::uint64_t start = size < stored ? 0 : stored;
        const auto tail = tails.constFind(path);
        if (start >= size && !mayHaveBeenReplaced(st, stored, tail != tails.constEnd())) {
            out.offsets.insert(path, size);
            if (size == 0) out.tails.remove(path);
            return;
        }
        jobs.push_back(FileJob{path, native, folder, &root, rootIndex, start,
                               start > 0 && tail != tails.constEnd() ? std::optional(*tail) : std::nullopt});
    }

    // `native` is the folder's own bytes; `dirPath` its decoded form for keys and names.
    void walk(const QString& dirPath, const QByteArray& native, bool isRoot) {
        // The root itself may be a link (a moved ~/.claude); below it, links are never followed.
        FileDescriptor fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW)));
        if (fd.get() < 0 || isPseudoFileSystem(fd.get())) return;
        DIR* dir = fdopendir(fd.get());
        if (!dir) return;
        fd.release();
        QList<std::pair<QString, QByteArray>> subfolders;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue; // hidden, and "." and ".."
            const QString path = dirPath + u'/' + platform::pathFromNative(name);
            const QByteArray nativePath = native + '/' + name;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                subfolders.append({path, nativePath});
            } else if (type == DT_REG) {
                const std::size_t len = std::strlen(name);
                if (len > 6 && std::strcmp(name + len - 6, ".jsonl") == 0)
                    handleFile(dirfd(dir), name, path, nativePath, platform::displayPath(dirPath));
            }
        }
        closedir(dir);
        // One open folder at a time, however deep the tree.
        for (const auto& [sub, subNative] : std::as_const(subfolders)) walk(sub, subNative, false);
    }
};

} // namespace

std::optional<std::uint64_t> tailHash(int fd, std::uint64_t offset) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(offset, tailBytes));
    char bytes[tailBytes];
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, bytes + got, length - got, static_cast<off_t>(offset - length + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    // FNV-1a over the length and the bytes: stable across builds and versions, as a stored value must be.
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(offset >> (8 * i)));
    for (std::size_t i = 0; i < length; ++i) mix(static_cast<unsigned char>(bytes[i]));
    return h;
}

QString lineId(const QString& path, std::uint64_t lineOffset, std::string_view line) {
    // FNV-1a, stable across builds, as a stored id must be.
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (const QChar c : path) {
        mix(static_cast<unsigned char>(c.unicode()));
        mix(static_cast<unsigned char>(c.unicode() >> 8));
    }
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(lineOffset >> (8 * i)));
    for (const char c : line) mix(static_cast<unsigned char>(c));
    return QStringLiteral("line:%1").arg(h, 16, 16, QLatin1Char('0'));
}

ScanOutcome scanTranscripts(const QMap<QString, std::uint64_t>& offsets, const QList<TranscriptRoot>& roots,
                            const QMap<QString, std::uint64_t>& tails, const std::optional<QDateTime>& changedSince) {
    return scanTranscripts(offsets, roots, tails, {}, changedSince);
}

ScanOutcome scanTranscripts(const QMap<QString, std::uint64_t>& offsets, const QList<TranscriptRoot>& roots,
                            const QMap<QString, std::uint64_t>& tails, const RecordSink& sink,
                            const std::optional<QDateTime>& changedSince) {
    ScanOutcome out;
    out.offsets = offsets;
    out.tails = tails;
    QSet<QString> handled;
    // The walk decides, in root order, which files are read and from where; the reading runs on several
    // threads; the results are then taken in the walk's order, as one thread would have read them.
    std::vector<FileJob> jobs;
    QList<std::optional<std::int64_t>> filesPerRoot(roots.size()); // empty: the root is not scanned
    for (qsizetype i = 0; i < roots.size(); ++i) {
        const TranscriptRoot& root = roots[i];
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
        RootScan scan{root, static_cast<std::size_t>(i), offsets, tails, out, handled, jobs, changedSince, 0};
        scan.walk(path, native, true);
        filesPerRoot[i] = scan.files;
    }

    QList<std::int64_t> recordsPerRoot(roots.size(), 0);
    readAll(jobs, [&](const FileJob& job, FileResult& r) {
        out.unreadableLines += r.unreadableLines;
        out.bytesRead += r.bytesRead;
        if (r.offset) {
            out.offsets.insert(job.path, *r.offset);
            if (r.tail && *r.offset > 0)
                out.tails.insert(job.path, *r.tail);
            else
                out.tails.remove(job.path);
        }
        recordsPerRoot[static_cast<qsizetype>(job.rootIndex)] += r.records.size();
        out.recordCount += r.records.size();
        for (ScannedRecord& record : r.records) {
            if (sink)
                sink(std::move(record));
            else
                out.records.append(std::move(record));
        }
    });
    for (qsizetype i = 0; i < roots.size(); ++i)
        if (filesPerRoot[i])
            out.stats.insert(roots[i].id, TranscriptSourceStats{*filesPerRoot[i], recordsPerRoot[i], true, true});

    if (out.recordCount > 0 || !offsets.isEmpty()) return out;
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
