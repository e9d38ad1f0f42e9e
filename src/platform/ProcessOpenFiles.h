#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace kestrova::platform {

// One open descriptor of a process: what it refers to and whether it was opened for writing.
struct OpenFileReading {
    int descriptor = 0;
    QString path;          // the file's path; sockets and pipes as the kernel names them ("pipe:[…]")
    bool writable = false; // opened for writing, or for reading and writing
    bool operator==(const OpenFileReading&) const = default;
};

// The descriptors processes hold open. Runs off the main thread; another user's process reads as none.
class ProcessOpenFiles {
public:
    virtual ~ProcessOpenFiles() = default;
    // The descriptors 0…`maxDescriptor` that `pid` holds, by descriptor; empty when it is gone or not readable.
    virtual std::vector<OpenFileReading> openFiles(qint32 pid, int maxDescriptor) = 0;

    static std::shared_ptr<ProcessOpenFiles> makeDefault();
};

} // namespace kestrova::platform
