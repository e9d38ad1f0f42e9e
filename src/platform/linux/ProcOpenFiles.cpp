/*
 * Lists a process's open descriptors with their link targets and whether each is open for writing.
 * openFiles walks the fd directory, reads each link, then looks up the entry of the same name in
 * fdinfo and lets writableFlags judge its text. Descriptors may close during the walk, so an entry
 * whose link can no longer be read is left out.
 */
#include "platform/linux/ProcOpenFiles.h"

#include "platform/linux/ProcFiles.h"

#include <algorithm>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kestrova::platform {

namespace linux_ {

namespace {

// A descriptor number, or -1 for any other entry ("." and "..").
int descriptorOf(const char* name) {
    const auto n = parseUnsigned(name);
    // parseUnsigned accepts trailing text, so the number is printed again and compared: "12x" and
    // "007" are both refused.
    if (!n || *n > quint64(std::numeric_limits<int>::max()) || std::to_string(*n) != name) return -1;
    return int(*n);
}

} // namespace

ProcOpenFiles::ProcOpenFiles(QString root) : root_(std::move(root)) {}

bool ProcOpenFiles::writableFlags(std::string_view fdinfo) {
    for (size_t start = 0; start < fdinfo.size();) {
        size_t end = fdinfo.find('\n', start);
        if (end == std::string_view::npos) end = fdinfo.size();
        std::string_view line = fdinfo.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, 6) != "flags:") continue;
        line.remove_prefix(6);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // Octal, as the kernel prints it.
        unsigned long flags = 0;
        bool digits = false;
        for (const char c : line) {
            if (c < '0' || c > '7') break;
            flags = flags * 8 + unsigned(c - '0');
            digits = true;
        }
        if (!digits) return false;
        // The access mode is a small number, not one bit per right, so it is masked and compared.
        // "flags: 0100002" leaves 2, which is O_RDWR.
        const unsigned long mode = flags & O_ACCMODE;
        return mode == O_WRONLY || mode == O_RDWR;
    }
    return false;
}

std::vector<OpenFileReading> ProcOpenFiles::openFiles(qint32 pid, int maxDescriptor) {
    std::vector<OpenFileReading> out;
    if (pid <= 0) return out;
    const std::string base = joinRoot(root_, "/proc/") + std::to_string(pid);
    const int fdDir = ::open((base + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0) return out;
    const int infoDir = ::open((base + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // closedir closes the descriptor its stream owns, so the stream gets a duplicate and fdDir
    // stays valid for readlinkat.
    DIR* dir = ::fdopendir(::dup(fdDir));
    std::string info;
    if (dir) {
        while (const dirent* entry = ::readdir(dir)) {
            const int descriptor = descriptorOf(entry->d_name);
            if (descriptor < 0 || descriptor > maxDescriptor) continue;
            char target[4096];
            const ssize_t n = ::readlinkat(fdDir, entry->d_name, target, sizeof target);
            if (n <= 0 || size_t(n) >= sizeof target) continue; // closed meanwhile, or a path too long to name
            OpenFileReading r;
            r.descriptor = descriptor;
            // readlinkat writes no terminating zero, so the length must be passed along.
            r.path = QString::fromUtf8(target, n);
            // Without readable fdinfo the file is still listed, but as not writable; false can
            // therefore also mean unknown.
            r.writable = infoDir >= 0 && readIntoAt(infoDir, entry->d_name, info) && writableFlags(info);
            out.push_back(std::move(r));
        }
        ::closedir(dir);
    }
    if (infoDir >= 0) ::close(infoDir);
    ::close(fdDir);
    // Directory order is not guaranteed, so sorting gives callers a stable order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.descriptor < b.descriptor; });
    return out;
}

} // namespace linux_

std::shared_ptr<ProcessOpenFiles> ProcessOpenFiles::makeDefault() {
    return std::make_shared<linux_::ProcOpenFiles>();
}

} // namespace kestrova::platform
