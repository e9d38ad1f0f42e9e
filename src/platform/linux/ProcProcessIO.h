#pragma once

#include "platform/ProcessIO.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrova::platform::linux_ {

class ProcProcessTable;

// /proc/PID/io (read_bytes, write_bytes: what reached storage; rchar/wchar would count cache hits),
// and /proc/PID/stat for the thread group's processor time, policy and nice. Given the process sweep,
// a listing takes the sweep's last reading of those while it is recent and newer than the one the last
// listing took, and reads only the io files: the sweep has just had the kernel write every stat line.
class ProcProcessIO final : public ProcessIO {
public:
    // A sweep older than this is not used: the pass reads the stat files itself.
    static constexpr std::chrono::milliseconds kFreshestSweep{4000};

    explicit ProcProcessIO(QString root = QStringLiteral("/"), std::shared_ptr<ProcProcessTable> sweep = {});

    // Every process, kernel threads left out: the sweep's processes, or the numeric entries of /proc. Whether
    // a pid is a kernel thread is read from its stat only when the pid was not in the previous listing: a pid
    // comes back only after the kernel has handed out every other one (pids are given in turn), far longer
    // than between two listings.
    std::vector<qint32> listPIDs() override;
    ProcessIOReading read(qint32 pid) override;

    // read_bytes and write_bytes of an io file; absent when either is missing.
    static std::optional<std::pair<quint64, quint64>> parseIo(std::string_view text);

private:
    struct Swept {
        quint64 cpuNanos = 0;
        int policy = 0;
        int nice = 0;
    };

    QString root_;
    std::shared_ptr<ProcProcessTable> sweep_;
    std::string buf_;
    std::unordered_map<qint32, bool> kernelThreads_; // the last own listing's pids: kernel thread or not
    // The sweep the last listing took, by pid; empty when the listing read /proc itself.
    std::unordered_map<qint32, Swept> swept_;
    std::chrono::steady_clock::time_point sweptAt_;
    std::chrono::steady_clock::time_point cpuReadAt_; // of the processor times the last listing's pass took
};

} // namespace kestrova::platform::linux_
