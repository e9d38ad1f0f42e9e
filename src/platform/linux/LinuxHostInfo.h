#pragma once

#include "platform/HostInfo.h"

namespace kestrova::platform::linux_ {

// machine-id(5) (/etc/machine-id, else the D-Bus copy), machine-info(5)'s PRETTY_HOSTNAME else the
// kernel's host name, the DMI product name (the device-tree model where there is no DMI, as on ARM
// boards), the os-release name and CLOCK_BOOTTIME. Files are read under `root` so tests use fixture trees.
class LinuxHostInfo final : public HostInfo {
public:
    explicit LinuxHostInfo(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    std::optional<QByteArray> machineId() override;
    std::optional<QString> computerName() override;
    std::optional<QString> model() override;
    QString systemVersion() override;
    std::optional<double> uptimeSeconds() override;

private:
    QString root_;
};

// The value of KEY in an environment-style file (machine-info, os-release): KEY=value, optionally in
// single or double quotes, with backslash escapes inside double quotes. Absent when missing or empty.
std::optional<QString> envFileValue(const QByteArray& contents, const QByteArray& key);

} // namespace kestrova::platform::linux_
