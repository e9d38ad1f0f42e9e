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
    return std::max<std::int64_t>(0, all - graphicsDriverThreads());
}

// The software renderer starts one rasteriser per processor ("llvmpipe-N") and Mesa's work queues are
// named "<program>:<queue>" ("kestrov:disk$0"): the driver's threads, which grow with the core count
// and never with the program's own work, so the health watch leaves them out.
std::int64_t ProcSelfProbe::graphicsDriverThreads() {
    const std::string path = dir_ + "/task";
    DIR* tasks = ::opendir(path.c_str());
    if (!tasks) return 0;
    std::int64_t count = 0;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const auto comm = readSmallFile(path + "/" + entry->d_name + "/comm");
        if (!comm) continue;
        const std::string_view name = *comm;
        if (name.substr(0, 9) == "llvmpipe-" || name.find(':') != std::string_view::npos) ++count;
    }
    ::closedir(tasks);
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

std::uint64_t ProcSelfProbe::footprintBytes() {
    if (auto bytes = sumKilobytes(readSmallFile(dir_ + "/smaps_rollup"), {"Private_Dirty", "Swap"})) return *bytes;
    return sumKilobytes(readSmallFile(dir_ + "/status"), {"RssAnon", "RssShmem", "VmSwap"}).value_or(0);
}

} // namespace kestrova::platform::linux_
