#pragma once

#include "platform/SelfProbe.h"

#include <string>

namespace kestrova::platform::linux_ {

// Reads a process folder of procfs ("/proc/self" by default; a fixture tree in tests).
class ProcSelfProbe final : public SelfProbe {
public:
    explicit ProcSelfProbe(std::string processDir = "/proc/self") : dir_(std::move(processDir)) {}
    std::int64_t threads() override;   // status "Threads:", less the graphics driver's own threads
    std::int64_t poolThreads() override; // threads named as Qt's and the program's pool workers
    std::int64_t openFiles() override; // entries of fd/, not counting the one reading it
    std::uint64_t footprintBytes() override; // status RssAnon + RssShmem + VmSwap

private:
    std::int64_t graphicsDriverThreads(const std::string& status);
    template <typename Visit> void forEachThreadName(Visit visit);
    std::string dir_;
};

} // namespace kestrova::platform::linux_
