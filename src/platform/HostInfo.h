#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace kestrova::platform {

// Facts about this computer that it tells its paired peers. Readers never throw: what cannot be read is
// absent.
class HostInfo {
public:
    virtual ~HostInfo() = default;
    // The machine id as its 16 bytes (from its 32 hex digits). It is confidential: hash it, never send it.
    virtual std::optional<QByteArray> machineId() = 0;
    // The name the user gave the computer, else its host name.
    virtual std::optional<QString> computerName() = 0;
    // The hardware model as the firmware names it.
    virtual std::optional<QString> model() = 0;
    // The distribution's own name for the running system, without the kernel.
    virtual QString systemVersion() = 0;
    // Seconds since boot, time spent suspended included.
    virtual std::optional<double> uptimeSeconds() = 0;

    static std::shared_ptr<HostInfo> makeDefault();
};

} // namespace kestrova::platform
