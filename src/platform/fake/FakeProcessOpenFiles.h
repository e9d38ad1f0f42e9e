#pragma once

#include "platform/ProcessOpenFiles.h"

#include <QHash>
#include <atomic>

namespace kestrova::platform::fake {

// Open descriptors set by the test, by pid; counts its calls. Set `files` only while no call runs.
class FakeProcessOpenFiles final : public ProcessOpenFiles {
public:
    std::vector<OpenFileReading> openFiles(qint32 pid, int maxDescriptor) override {
        ++calls;
        std::vector<OpenFileReading> out;
        for (const OpenFileReading& r : files.value(pid))
            if (r.descriptor <= maxDescriptor) out.push_back(r);
        return out;
    }

    QHash<qint32, std::vector<OpenFileReading>> files;
    std::atomic<int> calls{0};
};

} // namespace kestrova::platform::fake
