#pragma once

#include "platform/ProcessIO.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform::linux_ {

// /proc/PID/io (read_bytes, write_bytes: what reached storage; rchar/wchar would count cache hits),
// and /proc/PID/stat for the thread group's processor time, policy and nice.
class ProcProcessIO final : public ProcessIO {
public:
    explicit ProcProcessIO(QString root = QStringLiteral("/")) : root_(std::move(root)) {}

    std::vector<qint32> listPIDs() override;
    ProcessIOReading read(qint32 pid) override;

    // read_bytes and write_bytes of an io file; absent when either is missing.
    static std::optional<std::pair<quint64, quint64>> parseIo(std::string_view text);

private:
    QString root_;
    std::string buf_;
};

} // namespace kestrova::platform::linux_
