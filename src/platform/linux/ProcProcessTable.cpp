#include "platform/linux/ProcProcessTable.h"

#include "platform/linux/ProcFiles.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrova::platform {

std::shared_ptr<ProcessTable> ProcessTable::makeDefault() {
    return std::make_shared<linux_::ProcProcessTable>();
}

namespace linux_ {
namespace {

constexpr quint64 kPfKthread = 0x00200000;
// Every this many sweeps the remembered kernel threads are read again.
constexpr unsigned kKernelRecheckEvery = 10;
// One getdents64 call lists about 2,500 processes.
constexpr std::size_t kListingBytes = 64 * 1024;
// A stat line is a few hundred bytes; a longer text is read whole the slow way.
constexpr std::size_t kStatBytes = 1024;
constexpr long kProcSuperMagic = 0x9fa0;

// Called through syscall(2): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
int openPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int signalPidfd(int fd, int sig) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

// The kernel's struct linux_dirent64: inode, offset, record length, type, then the NUL-ended name.
constexpr std::size_t kDirentReclenAt = 16;
constexpr std::size_t kDirentNameAt = 19;

std::optional<qint32> pidOfName(const char* name) {
    qint64 v = 0;
    if (!*name) return std::nullopt;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        v = v * 10 + (*p - '0');
        if (v > 0x7fffffff) return std::nullopt;
    }
    if (v <= 0) return std::nullopt;
    return static_cast<qint32>(v);
}

// "PID/stat" into out (at least 20 bytes), without the cost of a format string.
void statPath(qint32 pid, char* out) {
    char digits[12];
    int n = 0;
    for (auto v = static_cast<quint32>(pid); v; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    while (n) *out++ = digits[--n];
    std::memcpy(out, "/stat", 6);
}

// "PID/schedstat" into out (at least 24 bytes).
void schedstatPath(qint32 pid, char* out) {
    statPath(pid, out);
    std::memcpy(out + std::strlen(out) - 4, "schedstat", 10);
}

// One pread from the file's start: a /proc file is generated whole for a read at offset 0.
ssize_t readFromStart(int fd, char* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = ::pread(fd, buf, size, 0);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// The stat line's resident count is the kernel's per-CPU estimate, a few percent off; statm's second
// field is the exact sum, the figure ps shows. A tree without statm (a fixture) keeps the stat line's.
void takeExactResident(int dirFd, qint32 pid, ProcStat& s) {
    char path[32];
    statPath(pid, path);
    std::strcat(path, "m");
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char text[128];
    const ssize_t n = readFromStart(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof text) return;
    if (const auto pages = ProcProcessTable::parseStatmResident({text, std::size_t(n)})) s.rssPages = *pages;
}

} // namespace

std::optional<quint64> ProcProcessTable::parseStatmResident(std::string_view text) {
    // "size resident shared text lib data dt", in pages.
    std::optional<quint64> resident;
    int field = 0;
    forEachField(text, [&](std::string_view f) {
        if (++field < 2) return true;
        resident = parseUnsigned(f);
        return false;
    });
    return resident;
}

ProcProcessTable::ProcProcessTable(QString root)
    : root_(std::move(root)), procDir_(joinRoot(root_, "/proc")) {
    const long hz = ::sysconf(_SC_CLK_TCK);
    clockTicks_ = hz > 0 ? static_cast<quint64>(hz) : 100;
    const long page = ::sysconf(_SC_PAGESIZE);
    pageSize_ = page > 0 ? static_cast<quint64>(page) : 4096;
    struct statfs fs {};
    procfs_ = ::statfs(procDir_.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kProcSuperMagic;
    // Half of the soft descriptor limit at most, so the program's own files always have room.
    struct rlimit lim {};
    std::size_t room = kMaxHeldFiles;
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        room = std::min<std::size_t>(room, static_cast<std::size_t>(lim.rlim_cur / 2));
    heldLimit_ = procfs_ ? room : 0;
    char self[32] = {};
    const ssize_t n = ::readlink((procDir_ + "/self").c_str(), self, sizeof self - 1);
    ownNamespace_ = procfs_ && n > 0 && pidOfName(self) == static_cast<qint32>(::getpid());
    newestPidReader_ = [this] { return newestPid(); };
}

std::optional<quint64> ProcProcessTable::newestPid() const {
    if (!ownNamespace_) return std::nullopt;
    const int fd = ::open((procDir_ + "/loadavg").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Only the kernel's own file: a container's stand-in (lxcfs) need not count threads.
    struct statfs fs {};
    char text[128];
    const ssize_t n = ::fstatfs(fd, &fs) == 0 && static_cast<long>(fs.f_type) == kProcSuperMagic
                          ? ::read(fd, text, sizeof text - 1)
                          : -1;
    ::close(fd);
    if (n <= 0) return std::nullopt;
    // "0.00 0.01 0.05 1/234 5678": the fifth field.
    std::optional<quint64> newest;
    int field = 0;
    forEachField({text, static_cast<std::size_t>(n)}, [&](std::string_view f) {
        if (++field < 5) return true;
        newest = parseUnsigned(f);
        return false;
    });
    return newest;
}

ProcProcessTable::~ProcProcessTable() {
    closeHeld(known_);
}

std::size_t ProcProcessTable::closeHeld(std::vector<Known>& entries) {
    std::size_t closed = 0;
    for (auto& k : entries) {
        if (k.fd < 0) continue;
        ::close(k.fd);
        k.fd = -1;
        ++closed;
    }
    return closed;
}

std::size_t ProcProcessTable::heldFiles() const {
    const std::lock_guard lock(sweepMutex_);
    return static_cast<std::size_t>(
        std::count_if(known_.begin(), known_.end(), [](const Known& k) { return k.fd >= 0; }));
}

void ProcProcessTable::setHeldFileLimit(std::size_t limit) {
    const std::lock_guard lock(sweepMutex_);
    heldLimit_ = procfs_ ? limit : 0;
}

std::optional<ProcStat> ProcProcessTable::parseStat(std::string_view text) {
    // "pid (comm) state ppid …": comm may itself hold spaces and parentheses, so it ends at the last ')'.
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    ProcStat s;
    s.name = text.substr(open + 1, close - open - 1);
    // Fields from 3 (state) on; we need up to 24 (rss), and 41 (policy) where the line has it.
    int field = 3;
    bool ok = true;
    bool niceRead = false;
    forEachField(text.substr(close + 1), [&](std::string_view f) {
        if (field == 3) {
            ok = f.size() == 1;
        } else if (field == 19) {
            // A malformed nice spoils only the scheduling fields, which the process list does not show.
            const bool negative = f.starts_with('-');
            const auto v = parseUnsigned(negative ? f.substr(1) : f);
            niceRead = v && *v <= 20;
            s.nice = niceRead ? (negative ? -int(*v) : int(*v)) : 0;
        } else if (field == 20) {
            s.threads = parseUnsigned(f).value_or(0); // a malformed count only keeps it from being watched
        } else if (field == 41) {
            const auto v = parseUnsigned(f);
            s.scheduling = niceRead && v && *v < 128;
            s.policy = s.scheduling ? int(*v) : 0;
            if (!s.scheduling) s.nice = 0;
        } else if (field == 9 || field == 14 || field == 15 || field == 22 || field == 24) {
            const auto v = parseUnsigned(f);
            // A negative rss ("-1") is not a count of pages; anything else malformed spoils the line.
            if (!v && !(field == 24 && f.starts_with('-'))) ok = false;
            const quint64 x = v.value_or(0);
            switch (field) {
            case 9:
                s.kernelThread = (x & kPfKthread) != 0;
                break;
            case 14:
                s.utimeTicks = x;
                break;
            case 15:
                s.stimeTicks = x;
                break;
            case 22:
                s.startTicks = x;
                break;
            default:
                s.rssPages = x;
                break;
            }
        }
        ++field;
        return ok && field <= 41;
    });
    if (!ok || field <= 24) return std::nullopt;
    return s;
}

std::optional<quint64> ProcProcessTable::parseRunNanos(std::string_view text) {
    // Digits up to the first space: anything else, or a text cut short, is no reading.
    const auto end = text.find(' ');
    if (end == std::string_view::npos || text.find_first_not_of("0123456789") != end) return std::nullopt;
    const auto v = parseUnsigned(text.substr(0, end));
    if (!v || *v == 0) return std::nullopt;
    return v;
}

std::size_t ProcProcessTable::quietProcesses() const {
    const std::lock_guard lock(sweepMutex_);
    return quiet_;
}

void ProcProcessTable::setQuietRefresh(std::chrono::milliseconds age) {
    const std::lock_guard lock(sweepMutex_);
    quietRefresh_ = age;
}

std::optional<ProcStat> ProcProcessTable::readStat(qint32 pid, std::string& buf) const {
    char path[64 + 4096];
    std::snprintf(path, sizeof path, "%s/%d/stat", procDir_.c_str(), pid);
    if (!readInto(path, buf)) return std::nullopt;
    return parseStat(buf);
}

std::optional<ProcStat> ProcProcessTable::readStatAt(int dirFd, qint32 pid, std::string& buf) const {
    char path[32];
    statPath(pid, path);
    if (!readIntoAt(dirFd, path, buf)) return std::nullopt;
    return parseStat(buf);
}

TaskInfo ProcProcessTable::toTaskInfo(const ProcStat& s) const {
    TaskInfo t;
    const quint64 ticks = s.utimeTicks + s.stimeTicks;
    t.cpuNanos =
        ticks / clockTicks_ * 1'000'000'000ull + ticks % clockTicks_ * 1'000'000'000ull / clockTicks_;
    t.residentBytes = s.rssPages * pageSize_;
    t.startTime = s.startTicks;
    return t;
}

template <class F> void ProcProcessTable::forEachPid(F&& f) {
    const int fd = ::open(procDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // getdents64 itself, with a buffer that takes a whole /proc in one or two calls (readdir's is 32 KiB).
    if (listing_.size() < kListingBytes) listing_.resize(kListingBytes);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, listing_.data(), listing_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const char* record = listing_.data() + at;
            unsigned short length = 0;
            std::memcpy(&length, record + kDirentReclenAt, sizeof length);
            if (length == 0) break;
            at += length;
            if (const auto pid = pidOfName(record + kDirentNameAt)) f(fd, *pid);
        }
    }
    ::close(fd);
}

std::vector<qint32> ProcProcessTable::listPids() {
    std::vector<qint32> pids;
    std::string buf;
    const std::lock_guard lock(sweepMutex_); // the listing buffer
    forEachPid([&](int dirFd, qint32 pid) {
        const auto s = readStatAt(dirFd, pid, buf);
        if (s && !s->kernelThread) pids.push_back(pid);
    });
    return pids;
}

ProcProcessTable::Known* ProcProcessTable::findKnown(qint32 pid, std::size_t& cursor) {
    // /proc lists in ascending pid order, as known_ is kept: a cursor finds each at once; any other
    // order (a fixture tree) falls back to a search.
    while (cursor < known_.size() && known_[cursor].pid < pid)
        ++cursor;
    if (cursor < known_.size() && known_[cursor].pid == pid) return &known_[cursor];
    const auto it = std::lower_bound(known_.begin(), known_.end(), pid,
                                     [](const Known& k, qint32 p) { return k.pid < p; });
    return it != known_.end() && it->pid == pid ? &*it : nullptr;
}

bool ProcProcessTable::releaseHeld(std::size_t& held) {
    const std::size_t closed = closeHeld(next_) + closeHeld(known_);
    heldLimit_ = std::min(heldLimit_, closed / 2);
    held = 0;
    return closed > 0;
}

// The state of one sweep under way.
struct ProcProcessTable::SweepPass {
    std::vector<ProcessReading> out;
    bool recheck = false; // kernel threads are read again on this sweep
    std::size_t held = 0; // files kept for the next sweep so far
    std::size_t cursor = 0;
    char text[kStatBytes];
    std::string longText;
    bool ascending = true;
    qint32 lastPid = 0;
    std::chrono::steady_clock::time_point startedAt;
};

namespace {

// The run time a kept schedstat file shows now; absent once its process has ended.
std::optional<quint64> runNanosOf(int fd) {
    char line[128];
    const ssize_t n = readFromStart(fd, line, sizeof line);
    if (n <= 0) return std::nullopt;
    return ProcProcessTable::parseRunNanos({line, std::size_t(n)});
}

} // namespace

int ProcProcessTable::openForSweep(SweepPass& pass, int dirFd, const char* path) {
    // Out of descriptors, the kept files give way, so that no process is left out for it.
    int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && releaseHeld(pass.held))
        fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    return fd;
}

bool ProcProcessTable::carryQuiet(SweepPass& pass, qint32 pid, Known& prev, int& schedFd,
                                  std::optional<quint64>& run) {
    // A single-threaded process whose schedstat shows the run time it showed when its stat line was
    // last read has not run since: its times, name and scheduling are as read then. Its line is read
    // again anyway once that reading is quietRefresh_ old, for a resident size the kernel's reclaim
    // moved. The schedstat file fails to read once its process has ended, as stat does.
    run = runNanosOf(schedFd);
    if (!run) {
        ::close(schedFd);
        schedFd = -1;
        return false;
    }
    if (*run != prev.runNanos || pass.startedAt - prev.statAt >= quietRefresh_) return false;
    if (pass.held < heldLimit_) {
        ++pass.held;
    } else {
        ::close(schedFd);
        schedFd = -1;
    }
    ++quiet_;
    pass.out.push_back(
        ProcessReading{pid, TaskInfo{prev.cpuNanos, prev.residentBytes, prev.startTicks}, prev.name});
    Known k = std::move(prev);
    k.fd = schedFd;
    k.fdIsSchedstat = schedFd >= 0;
    k.taken = false;
    next_.push_back(std::move(k));
    return true;
}

std::optional<ProcStat> ProcProcessTable::readStatLine(SweepPass& pass, int dirFd, qint32 pid,
                                                       const Known* prev, int& fd) {
    // The stat file kept from the last sweep is read again from its start. It fails once its process
    // has ended, and the id's current process, if any, is opened afresh.
    std::optional<ProcStat> s;
    if (fd >= 0) {
        const ssize_t n = readFromStart(fd, pass.text, sizeof pass.text);
        if (n > 0 && static_cast<std::size_t>(n) < sizeof pass.text)
            s = parseStat({pass.text, std::size_t(n)});
        if (!s || s->startTicks != prev->startTicks) {
            ::close(fd);
            fd = -1;
            s.reset();
        }
    }
    if (fd < 0) {
        char path[32];
        statPath(pid, path);
        fd = openForSweep(pass, dirFd, path);
        if (fd >= 0) {
            const ssize_t n = readFromStart(fd, pass.text, sizeof pass.text);
            if (n > 0 && static_cast<std::size_t>(n) < sizeof pass.text) {
                s = parseStat({pass.text, std::size_t(n)});
            } else if (n > 0 && readIntoAt(dirFd, path, pass.longText)) {
                s = parseStat(pass.longText); // longer than any stat line the kernel writes
            }
        }
    }
    return s;
}

void ProcProcessTable::keepRead(SweepPass& pass, int dirFd, qint32 pid, const Known* prev, ProcStat& s,
                                int fd, int schedFd, std::optional<quint64> run) {
    // One file is kept for the next sweep: the schedstat of a single-threaded process, else the stat.
    const bool watched = !s.kernelThread && s.threads == 1 && schedFd >= 0 && run;
    if (watched) {
        ::close(fd);
        fd = schedFd;
    } else if (schedFd >= 0) {
        ::close(schedFd);
    }
    if (s.kernelThread || pass.held >= heldLimit_) {
        ::close(fd);
        fd = -1;
    }
    if (s.kernelThread) {
        next_.push_back(Known{pid, -1, true, false, s.startTicks, {}});
        return;
    }
    if (fd >= 0) ++pass.held;
    // statm costs a second file per process: it is read again only when the estimate moved, or once
    // the exact count is quietRefresh_ old.
    const quint64 estimate = s.rssPages;
    const bool residentKept = prev && prev->startTicks == s.startTicks && prev->estimatePages == estimate &&
                              pass.startedAt - prev->residentAt < quietRefresh_;
    if (!residentKept) takeExactResident(dirFd, pid, s);
    // The name is made again only when it changed: a new process, or an exec.
    const QByteArrayView read(s.name.data(), static_cast<qsizetype>(s.name.size()));
    QByteArray name = prev && QByteArrayView(prev->name) == read ? prev->name : read.toByteArray();
    TaskInfo task = toTaskInfo(s);
    if (residentKept) task.residentBytes = prev->residentBytes;
    pass.out.push_back(ProcessReading{pid, task, name});
    Known k{pid,
            fd,
            false,
            false,
            s.startTicks,
            std::move(name),
            task.cpuNanos,
            static_cast<qint16>(s.nice),
            static_cast<qint8>(s.scheduling ? s.policy : -1)};
    k.fdIsSchedstat = watched && fd >= 0;
    k.runNanos = watched ? *run : 0;
    k.residentBytes = task.residentBytes;
    k.threads = s.threads;
    k.statAt = pass.startedAt;
    k.estimatePages = estimate;
    k.residentAt = residentKept ? prev->residentAt : pass.startedAt;
    next_.push_back(std::move(k));
}

void ProcProcessTable::readOne(SweepPass& pass, int dirFd, qint32 pid) {
    pass.ascending = pass.ascending && pid > pass.lastPid;
    pass.lastPid = pid;
    Known* prev = findKnown(pid, pass.cursor);
    if (prev && prev->taken) prev = nullptr; // listed twice: a fixture tree at most
    if (prev) prev->taken = true;
    if (prev && prev->kernelThread && !pass.recheck) {
        next_.push_back(std::move(*prev));
        return;
    }
    int fd = prev ? std::exchange(prev->fd, -1) : -1;
    int schedFd = -1;
    if (fd >= 0 && prev->fdIsSchedstat) std::swap(fd, schedFd);
    std::optional<quint64> run;
    if (schedFd >= 0 && carryQuiet(pass, pid, *prev, schedFd, run)) return;
    // A process that may be single-threaded has its schedstat read before its stat line, so that a
    // run between the two shows as a change at the next sweep. Only while files can still be kept:
    // opening schedstat each sweep as well as stat would cost more than stat alone.
    const bool watchable =
        procfs_ && pass.held < heldLimit_ && (!prev || prev->kernelThread || prev->threads <= 1);
    if (watchable && schedFd < 0) {
        char path[32];
        schedstatPath(pid, path);
        schedFd = openForSweep(pass, dirFd, path);
        if (schedFd >= 0 && !(run = runNanosOf(schedFd))) {
            ::close(schedFd);
            schedFd = -1;
        }
    }
    std::optional<ProcStat> s = readStatLine(pass, dirFd, pid, prev, fd);
    if (!s) { // gone since the listing, or unreadable
        if (fd >= 0) ::close(fd);
        if (schedFd >= 0) ::close(schedFd);
        return;
    }
    keepRead(pass, dirFd, pid, prev, *s, fd, schedFd, run);
}

void ProcProcessTable::sweepKnown(SweepPass& pass, int procFd) {
    std::vector<qint32> pids;
    pids.reserve(known_.size());
    for (const Known& k : known_)
        pids.push_back(k.pid);
    for (const qint32 pid : pids)
        readOne(pass, procFd, pid);
}

void ProcProcessTable::sweepListed(SweepPass& pass) {
    forEachPid([&](int dirFd, qint32 pid) { readOne(pass, dirFd, pid); });
}

void ProcProcessTable::forgetEnded(bool ascending) {
    // Whatever was not listed again has ended: its file is closed and the id forgotten.
    for (auto& k : known_)
        if (!k.taken && k.fd >= 0) ::close(k.fd);
    for (auto& k : next_)
        k.taken = false;
    if (!ascending)
        std::sort(next_.begin(), next_.end(), [](const Known& a, const Known& b) { return a.pid < b.pid; });
    known_.swap(next_);
    next_.clear();
}

std::vector<ProcessReading> ProcProcessTable::readAll() {
    SweepPass pass;
    const std::lock_guard lock(sweepMutex_);
    pass.out.reserve(known_.size() + 64);
    next_.clear();
    next_.reserve(known_.size() + 64);
    pass.recheck = sweeps_++ % kKernelRecheckEvery == 0;
    pass.startedAt = std::chrono::steady_clock::now();
    quiet_ = 0;

    // No id handed out since the last sweep: no process can have started, and none can have taken the
    // id of one that ended, so the last sweep's ids are read again without listing /proc. Kernel threads
    // are checked again on a listing sweep only.
    const std::optional<quint64> newest = newestPidReader_ ? newestPidReader_() : std::nullopt;
    const bool unchanged = !pass.recheck && newest && newestPid_ == newest;
    newestPid_ = newest;

    const int procFd = unchanged ? ::open(procDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    listed_ = procFd < 0;
    if (procFd >= 0) {
        sweepKnown(pass, procFd);
        ::close(procFd);
    } else {
        sweepListed(pass);
    }
    forgetEnded(pass.ascending);
    sweptAt_ = pass.startedAt;
    return std::move(pass.out);
}

bool ProcProcessTable::listedLastSweep() const {
    const std::lock_guard lock(sweepMutex_);
    return listed_;
}

void ProcProcessTable::setNewestPidReader(std::function<std::optional<quint64>()> reader) {
    const std::lock_guard lock(sweepMutex_);
    newestPidReader_ = std::move(reader);
}

std::optional<ProcProcessTable::Sweep> ProcProcessTable::lastSweep() const {
    const std::lock_guard lock(sweepMutex_);
    if (sweeps_ == 0) return std::nullopt;
    Sweep sweep{sweptAt_, {}, {}};
    sweep.processes.reserve(known_.size());
    for (const Known& k : known_) {
        if (k.kernelThread)
            sweep.kernelThreads.push_back(k.pid);
        else if (k.policy >= 0)
            sweep.processes.push_back({k.pid, k.cpuNanos, k.policy, k.nice});
    }
    return sweep;
}

std::optional<QByteArray> ProcProcessTable::shortName(qint32 pid) {
    auto text = readSmallFile(procDir_ + "/" + std::to_string(pid) + "/comm");
    if (!text) return std::nullopt;
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return QByteArray::fromStdString(*text);
}

std::optional<TaskInfo> ProcProcessTable::taskInfo(qint32 pid) {
    std::string buf;
    auto s = readStat(pid, buf);
    if (!s || s->kernelThread) return std::nullopt;
    if (const int dirFd = ::open(procDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        takeExactResident(dirFd, pid, *s);
        ::close(dirFd);
    }
    return toTaskInfo(*s);
}

std::optional<QByteArray> ProcProcessTable::executablePath(qint32 pid) {
    const std::string link = procDir_ + "/" + std::to_string(pid) + "/exe";
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    // A program whose file was replaced (an upgrade) still runs the old one; its path is the same.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return QByteArray::fromStdString(target);
}

QStringList ProcProcessTable::commandLine(qint32 pid) {
    const auto text = readSmallFile(procDir_ + "/" + std::to_string(pid) + "/cmdline");
    QStringList args;
    if (!text) return args;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const auto nul = rest.find('\0');
        args << QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.substr(0, nul).size()));
        if (nul == std::string_view::npos) break;
        rest.remove_prefix(nul + 1);
    }
    return args;
}

std::optional<QString> ProcProcessTable::appScopeOf(std::string_view text) {
    // The unified hierarchy's line is "0::/path"; the innermost app unit on the path is the launch.
    std::string_view path;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        if (line.starts_with("0::")) {
            path = line.substr(3);
            break;
        }
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    while (!path.empty()) {
        const auto slash = path.rfind('/');
        const std::string_view unit = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
        const bool appUnit =
            (unit.starts_with("app-") && (unit.ends_with(".scope") || unit.ends_with(".service"))) ||
            (unit.starts_with("snap.") && unit.ends_with(".scope"));
        if (appUnit) return QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
        if (slash == std::string_view::npos) break;
        path = path.substr(0, slash);
    }
    return std::nullopt;
}

std::optional<QString> ProcProcessTable::appScope(qint32 pid) {
    const auto text = readSmallFile(procDir_ + "/" + std::to_string(pid) + "/cgroup");
    if (!text) return std::nullopt;
    return appScopeOf(*text);
}

std::optional<quint64> ProcProcessTable::proportionalBytes(qint32 pid) {
    const auto text = readSmallFile(procDir_ + "/" + std::to_string(pid) + "/smaps_rollup");
    if (!text) return std::nullopt;
    // "Pss:" in kB; the rollup's first line names the address range, so the field is never first.
    const auto at = text->find("\nPss:");
    if (at == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(*text).substr(at + 5);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    const auto kb = parseUnsigned(rest.substr(0, rest.find_first_not_of("0123456789")));
    if (!kb || *kb > std::numeric_limits<quint64>::max() / 1024) return std::nullopt;
    return *kb * 1024;
}

int ProcProcessTable::activeCores() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

qint32 ProcProcessTable::ownPid() {
    return static_cast<qint32>(::getpid());
}

int ProcProcessTable::sendSignal(qint32 pid, int sig, std::optional<quint64> expectedStart) {
    if (pid <= 0) return ESRCH;
    // The pidfd pins one process: once it is open, a start time read afterwards that matches the listed
    // one proves the signal reaches the process the user saw, not a later one that reused its id.
    const int fd = openPidfd(pid);
    if (fd < 0 && errno != ENOSYS) return errno;
    if (expectedStart) {
        std::string buf;
        const auto s = readStat(pid, buf);
        if (!s || s->startTicks != *expectedStart) {
            if (fd >= 0) ::close(fd);
            return ESRCH;
        }
    }
    int rc = 0;
    if (fd >= 0) {
        if (signalPidfd(fd, sig) != 0) rc = errno;
        ::close(fd);
    } else if (::kill(pid, sig) != 0) {
        rc = errno;
    }
    return rc;
}

} // namespace linux_
} // namespace kestrova::platform
