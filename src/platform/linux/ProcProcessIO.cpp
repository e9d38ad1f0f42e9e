#include "platform/linux/ProcProcessIO.h"

#include "platform/linux/ProcFiles.h"
#include "platform/Port.h"
#include "platform/linux/ProcProcessTable.h"

#include <QByteArray>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova::platform::linux_ {
namespace {

// Reads a small file whole, keeping errno so a refusal can be told from a vanished process.
bool readFile(const std::string& path, std::string& out, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    out.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::optional<quint64> field(std::string_view text, std::string_view key) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            std::string_view value = line.substr(key.size() + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return parseUnsigned(value);
        }
        pos = end + 1;
    }
    return std::nullopt;
}

// Kernel threads are not processes (PF_KTHREAD in the flags, the ninth field of stat, counted after the
// name's closing parenthesis).
bool isKernelThread(const std::string& statPath) {
    std::string text;
    int error = 0;
    if (!readFile(statPath, text, error)) return false;
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::string_view rest = std::string_view(text).substr(close + 1);
    for (int f = 3; f < 9; ++f) { // from the state (field 3) up to the flags (field 9)
        const size_t space = rest.find(' ', 1);
        if (space == std::string_view::npos) return false;
        rest.remove_prefix(space);
    }
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t end = rest.find(' ');
    const auto flags = parseUnsigned(rest.substr(0, end));
    constexpr quint64 kPfKthread = 0x00200000;
    return flags && (*flags & kPfKthread);
}

} // namespace

std::optional<std::pair<quint64, quint64>> ProcProcessIO::parseIo(std::string_view text) {
    const auto readBytes = field(text, "read_bytes");
    const auto writeBytes = field(text, "write_bytes");
    if (!readBytes || !writeBytes) return std::nullopt;
    return std::make_pair(*readBytes, *writeBytes);
}

ProcProcessIO::ProcProcessIO(QString root, std::shared_ptr<ProcProcessTable> sweep)
    : root_(std::move(root)), sweep_(std::move(sweep)) {}

std::vector<qint32> ProcProcessIO::listPIDs() {
    std::vector<qint32> pids;
    swept_.clear();
    const auto now = std::chrono::steady_clock::now();
    if (sweep_) {
        // Only a sweep newer than the processor times the last pass took: the same one again would show no
        // processor time between the two passes, an older one would go back in time.
        auto sweep = sweep_->lastSweep();
        if (sweep && sweep->at > cpuReadAt_ && now - sweep->at <= kFreshestSweep) {
            sweptAt_ = cpuReadAt_ = sweep->at;
            pids.reserve(sweep->processes.size());
            swept_.reserve(sweep->processes.size());
            // The sweep's verdicts stand in for the listing's own, so that a pass that reads /proc itself
            // after it looks only at the pids new since.
            kernelThreads_.clear();
            kernelThreads_.reserve(sweep->processes.size() + sweep->kernelThreads.size());
            for (const qint32 pid : sweep->kernelThreads) kernelThreads_.emplace(pid, true);
            for (const auto& p : sweep->processes) {
                pids.push_back(p.pid);
                swept_.emplace(p.pid, Swept{p.cpuNanos, p.policy, p.nice});
                kernelThreads_.emplace(p.pid, false);
            }
            return pids;
        }
    }
    cpuReadAt_ = now; // the stat files are read after this
    const std::string dir = joinRoot(root_, "/proc");
    DIR* d = ::opendir(dir.c_str());
    if (!d) return pids;
    std::unordered_map<qint32, bool> listed;
    listed.reserve(kernelThreads_.size());
    while (dirent* e = ::readdir(d)) {
        const auto n = parseUnsigned(e->d_name);
        if (!n || *n == 0 || *n > 0x7fffffff ||
            std::string_view(e->d_name).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const auto pid = static_cast<qint32>(*n);
        const auto known = kernelThreads_.find(pid);
        const bool kernel = known != kernelThreads_.end() ? known->second : isKernelThread(dir + "/" + e->d_name + "/stat");
        listed.emplace(pid, kernel);
        if (!kernel) pids.push_back(pid);
    }
    ::closedir(d);
    kernelThreads_ = std::move(listed);
    return pids;
}

ProcessIOReading ProcProcessIO::read(qint32 pid) {
    ProcessIOReading reading;
    if (pid <= 0) return reading;
    const std::string base = joinRoot(root_, "/proc/" + std::to_string(pid));
    int error = 0;
    if (!readFile(base + "/io", buf_, error)) {
        reading.status = (error == EACCES || error == EPERM) ? ProcessIOStatus::restricted : ProcessIOStatus::gone;
        return reading;
    }
    const auto io = parseIo(buf_);
    if (!io) {
        // The file opened but says nothing (a kernel without I/O accounting): as good as refused.
        reading.status = ProcessIOStatus::restricted;
        return reading;
    }
    reading.counters.readBytes = io->first;
    reading.counters.writeBytes = io->second;
    if (const auto swept = swept_.find(pid); swept != swept_.end()) {
        reading.counters.cpuNanos = swept->second.cpuNanos;
        reading.counters.policy = swept->second.policy;
        reading.counters.nice = swept->second.nice;
        reading.counters.cpuAgeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sweptAt_).count();
        reading.status = ProcessIOStatus::ok;
        return reading;
    }

    std::string stat;
    if (!readFile(base + "/stat", stat, error)) return reading; // gone while being read
    // The same stat parser as the sweep's. utime + stime (fields 14 and 15) of the process's own stat cover
    // its whole thread group, exited threads included; schedstat would count the main thread only.
    if (const auto parsed = ProcProcessTable::parseStat(stat)) {
        if (parsed->scheduling) {
            reading.counters.policy = parsed->policy;
            reading.counters.nice = parsed->nice;
        }
        const long hz = ::sysconf(_SC_CLK_TCK);
        reading.counters.cpuNanos = (parsed->utimeTicks + parsed->stimeTicks) *
                                    (1000000000ull / static_cast<quint64>(hz > 0 ? hz : 100));
    }
    reading.status = ProcessIOStatus::ok;
    return reading;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<ProcessIO> ProcessIO::makeDefault() {
    // The sweep's readings serve only where the sweep is the one over the real /proc.
    return std::make_shared<linux_::ProcProcessIO>(
        QStringLiteral("/"), std::dynamic_pointer_cast<linux_::ProcProcessTable>(portShared<ProcessTable>()));
}
} // namespace kestrova::platform
