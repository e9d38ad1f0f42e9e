#include "platform/linux/ProcSelfProbe.h"

#include "platform/linux/ProcFiles.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace kestrova::platform {
std::shared_ptr<SelfProbe> SelfProbe::makeDefault() { return std::make_shared<linux_::ProcSelfProbe>(); }
} // namespace kestrova::platform

namespace kestrova::platform::linux_ {
namespace {

// The value after "Key:" on its own line, in the file's own unit.
std::optional<quint64> field(std::string_view text, std::string_view key) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            std::string_view rest = line.substr(key.size() + 1);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            return parseUnsigned(rest);
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<quint64> sumKilobytes(const std::optional<std::string>& text, std::initializer_list<std::string_view> keys) {
    if (!text) return std::nullopt;
    quint64 total = 0;
    for (auto key : keys) {
        auto value = field(*text, key);
        if (!value) return std::nullopt;
        total += *value * 1024;
    }
    return total;
}

} // namespace

std::int64_t ProcSelfProbe::threads() {
    auto status = readSmallFile(dir_ + "/status");
    if (!status) return 0;
    const auto all = static_cast<std::int64_t>(field(*status, "Threads").value_or(0));
    return std::max<std::int64_t>(0, all - graphicsDriverThreads(*status));
}

// Calls visit with the name of each thread of the process (its comm, without the line end).
template <typename Visit> void ProcSelfProbe::forEachThreadName(Visit visit) {
    const std::string path = dir_ + "/task";
    DIR* tasks = ::opendir(path.c_str());
    if (!tasks) return;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        auto comm = readSmallFile(path + "/" + entry->d_name + "/comm");
        if (!comm) continue;
        while (!comm->empty() && comm->back() == '\n') comm->pop_back();
        visit(std::string_view(*comm));
    }
    ::closedir(tasks);
}

// The software renderer starts one rasteriser per processor ("llvmpipe-N"), Mesa's work queues are
// named "<program>:<queue>" ("kestrov:disk$0"), and the driver's compute pool, one more thread per
// processor, is never named at all, so it keeps the program's own name. These grow with the core count
// and never with the program's work, so the health watch leaves them out. Every thread the program
// starts is named (Qt names its own), so a thread still bearing the program's name, apart from the main
// thread, is one a library started.
std::int64_t ProcSelfProbe::graphicsDriverThreads(const std::string& status) {
    // "Name:" of the process is its main thread's name.
    std::string program;
    if (const auto at = status.rfind("Name:\t", 0) == 0 ? 0 : status.find("\nName:\t"); at != std::string::npos) {
        const auto begin = status.find('\t', at) + 1;
        program = status.substr(begin, status.find('\n', begin) - begin);
    }
    std::int64_t count = 0, unnamed = 0;
    forEachThreadName([&](std::string_view name) {
        if (name.substr(0, 9) == "llvmpipe-" || name.find(':') != std::string_view::npos) ++count;
        else if (!program.empty() && name == program) ++unnamed;
    });
    return count + std::max<std::int64_t>(0, unnamed - 1);
}

// Qt names a pool's workers after the pool: "Thread (pooled)" for its global pool, "kestrova.work" for the
// program's own. They are started as work comes and end after half a minute without it.
std::int64_t ProcSelfProbe::poolThreads() {
    std::int64_t count = 0;
    forEachThreadName([&](std::string_view name) {
        if (name == "Thread (pooled)" || name == "kestrova.work") ++count;
    });
    return count;
}

std::int64_t ProcSelfProbe::openFiles() {
    const std::string path = dir_ + "/fd";
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return 0;
    }
    std::int64_t count = 0;
    bool ownListed = false;
    const std::string own = std::to_string(fd);
    while (dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (name == own) ownListed = true;
        ++count;
    }
    ::closedir(listing);
    // The listing's own descriptor shows only when this is our own process's folder.
    return ownListed && dir_ == "/proc/self" ? count - 1 : count;
}

// The kernel keeps these counts as it maps and frees pages. smaps_rollup would give the dirty pages
// more exactly, but only by walking every page table of the program: some 5 ms a probe, half of what a whole
// pass of the system monitor costs on a quiet machine.
std::uint64_t ProcSelfProbe::footprintBytes() {
    return sumKilobytes(readSmallFile(dir_ + "/status"), {"RssAnon", "RssShmem", "VmSwap"}).value_or(0);
}

} // namespace kestrova::platform::linux_
