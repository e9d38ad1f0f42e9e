#include "platform/linux/ProcProcessTable.h"

#include "platform/linux/ProcFiles.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <limits>
#include <string_view>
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

// Called through syscall(2): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
int openPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int signalPidfd(int fd, int sig) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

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

} // namespace

ProcProcessTable::ProcProcessTable(QString root)
    : root_(std::move(root)), procDir_(joinRoot(root_, "/proc")) {
    const long hz = ::sysconf(_SC_CLK_TCK);
    clockTicks_ = hz > 0 ? static_cast<quint64>(hz) : 100;
    const long page = ::sysconf(_SC_PAGESIZE);
    pageSize_ = page > 0 ? static_cast<quint64>(page) : 4096;
}

std::optional<ProcStat> ProcProcessTable::parseStat(std::string_view text) {
    // "pid (comm) state ppid …": comm may itself hold spaces and parentheses, so it ends at the last ')'.
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    ProcStat s;
    s.name = QByteArray(text.data() + open + 1, static_cast<qsizetype>(close - open - 1));
    // Fields from 3 (state) on; we need up to 24 (rss).
    int field = 3;
    bool ok = true;
    forEachField(text.substr(close + 1), [&](std::string_view f) {
        if (field == 3) {
            ok = f.size() == 1;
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
        return ok && field <= 24;
    });
    if (!ok || field <= 24) return std::nullopt;
    return s;
}

std::optional<ProcStat> ProcProcessTable::readStat(qint32 pid, std::string& buf) const {
    char path[64 + 4096];
    std::snprintf(path, sizeof path, "%s/%d/stat", procDir_.c_str(), pid);
    if (!readInto(path, buf)) return std::nullopt;
    return parseStat(buf);
}

std::optional<ProcStat> ProcProcessTable::readStatAt(int dirFd, qint32 pid, std::string& buf) const {
    char path[32];
    std::snprintf(path, sizeof path, "%d/stat", pid);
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
    DIR* d = ::opendir(procDir_.c_str());
    if (!d) return;
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (const auto pid = pidOfName(e->d_name)) f(fd, *pid);
    }
    ::closedir(d);
}

std::vector<qint32> ProcProcessTable::listPids() {
    std::vector<qint32> pids;
    std::string buf;
    forEachPid([&](int dirFd, qint32 pid) {
        const auto s = readStatAt(dirFd, pid, buf);
        if (s && !s->kernelThread) pids.push_back(pid);
    });
    return pids;
}

std::vector<ProcessReading> ProcProcessTable::readAll() {
    std::vector<ProcessReading> out;
    out.reserve(512);
    std::string buf;
    buf.reserve(1024);
    std::unordered_map<qint32, quint64> known;
    bool recheck = false;
    {
        const std::lock_guard lock(kernelMutex_);
        known = kernelThreads_;
        recheck = sweeps_++ % kKernelRecheckEvery == 0;
    }
    // Rebuilt from this listing, so an id that left /proc is forgotten.
    std::unordered_map<qint32, quint64> kernel;
    kernel.reserve(known.size() + 16);
    forEachPid([&](int dirFd, qint32 pid) {
        if (!recheck) {
            if (const auto k = known.find(pid); k != known.end()) {
                kernel.insert(*k);
                return;
            }
        }
        const auto s = readStatAt(dirFd, pid, buf);
        if (!s) return;
        if (s->kernelThread) {
            kernel.emplace(pid, s->startTicks);
            return;
        }
        out.push_back(ProcessReading{pid, toTaskInfo(*s), s->name});
    });
    const std::lock_guard lock(kernelMutex_);
    kernelThreads_ = std::move(kernel);
    return out;
}

std::optional<QByteArray> ProcProcessTable::shortName(qint32 pid) {
    auto text = readSmallFile(procDir_ + "/" + std::to_string(pid) + "/comm");
    if (!text) return std::nullopt;
    if (!text->empty() && text->back() == '\n') text->pop_back();
    return QByteArray::fromStdString(*text);
}

std::optional<TaskInfo> ProcProcessTable::taskInfo(qint32 pid) {
    std::string buf;
    const auto s = readStat(pid, buf);
    if (!s || s->kernelThread) return std::nullopt;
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
