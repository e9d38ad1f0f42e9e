#pragma once

#include "platform/ProcessIO.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrova::platform::linux_ {

// /proc/PID/io (read_bytes, write_bytes: what reached storage; rchar/wchar would count cache hits),
// and /proc/PID/stat for the thread group's processor time, policy and nice.
class ProcProcessIO final : public ProcessIO {
public:
    explicit ProcProcessIO(QString root = QStringLiteral("/")) : root_(std::move(root)) {}

    // Every process, kernel threads left out. Whether a pid is a kernel thread is read from its stat only
    // when the pid was not in the previous listing: a pid comes back only after the kernel has handed out
    // every other one (pids are given in turn), far longer than between two listings.
    std::vector<qint32> listPIDs() override;
    ProcessIOReading read(qint32 pid) override;

    // read_bytes and write_bytes of an io file; absent when either is missing.
    static std::optional<std::pair<quint64, quint64>> parseIo(std::string_view text);

private:
    QString root_;
    std::string buf_;
    std::unordered_map<qint32, bool> kernelThreads_; // the last listing's pids: kernel thread or not
};

} // namespace kestrova::platform::linux_
