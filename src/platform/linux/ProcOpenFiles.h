#pragma once

#include "platform/ProcessOpenFiles.h"

#include <string_view>

namespace kestrova::platform::linux_ {

// <root>/proc/PID/fd/N read as links, with the access mode from the "flags:" line of
// <root>/proc/PID/fdinfo/N (O_WRONLY or O_RDWR is writable).
class ProcOpenFiles final : public ProcessOpenFiles {
public:
    explicit ProcOpenFiles(QString root = QStringLiteral("/"));

    std::vector<OpenFileReading> openFiles(qint32 pid, int maxDescriptor) override;

    // The access mode of an fdinfo text; false when it has no flags line.
    static bool writableFlags(std::string_view fdinfo);

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
