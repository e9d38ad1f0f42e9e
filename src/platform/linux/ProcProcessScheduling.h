#pragma once

#include "platform/ProcessScheduling.h"

#include <QByteArray>
#include <QString>

namespace kestrova::platform {

// Reads the nice (field 19) and policy (field 41) of /proc/PID/stat under a root directory.
class ProcProcessScheduling final : public ProcessScheduling {
public:
    explicit ProcProcessScheduling(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    std::optional<ProcessSchedulingInfo> read(qint32 pid) const override;

    // The fields after the command name, which may itself hold spaces and parentheses.
    static std::optional<ProcessSchedulingInfo> parseStat(const QByteArray& line);

private:
    QString root_;
};

} // namespace kestrova::platform
