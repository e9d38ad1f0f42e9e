/*
 * Answers each host query from its own public field. The optional ones start as nullopt, so a new
 * instance plays a host that reveals nothing but its system version.
 */
#pragma once

#include "platform/HostInfo.h"

namespace kestrova::platform::fake {

class FakeHostInfo final : public HostInfo {
public:
    std::optional<QByteArray> id;
    std::optional<QString> name;
    std::optional<QString> modelName;
    // Not optional, so a test that needs an unknown version has to choose a string for it.
    QString system = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    std::optional<double> uptime;

    std::optional<QByteArray> machineId() override { return id; }
    std::optional<QString> computerName() override { return name; }
    std::optional<QString> model() override { return modelName; }
    QString systemVersion() override { return system; }
    std::optional<double> uptimeSeconds() override { return uptime; }
};

} // namespace kestrova::platform::fake
