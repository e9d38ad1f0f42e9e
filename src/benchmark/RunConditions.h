#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kestrova::benchmark {

// The machine and its state just before a run, stored with the run. Any warning makes the run not
// comparable with others.
struct RunConditions {
    QString chip;
    QString coreLayout;
    qint64 logicalCores = 0;
    quint64 physicalMemoryBytes = 0;
    QString systemVersion;
    std::optional<QString> gpuName;
    bool onBattery = false;
    bool lowPowerMode = false;
    QString thermalState = QStringLiteral("Unknown");
    double preRunCPUPercent = 0;
    bool optimisedBuild = false;

    QStringList warnings() const;

    // Reads the machine once, in a fixed order. The GPU name comes from `gpuName` when given (absent
    // otherwise); nothing here can fail: a missing source reads as its calm value.
    static RunConditions capture(double preRunCPUPercent, const std::function<std::optional<QString>()>& gpuName = {});

    friend bool operator==(const RunConditions&, const RunConditions&) = default;
};

// The kernel release's first three numbers ("6.1.0-18-amd64" gives "6.1.0"); missing parts read 0.
QString systemVersionString(QStringView kernelRelease);
QString systemVersionString();
// The power source's answer; no power information reads as wall power.
bool isOnBatteryPower();

} // namespace kestrova::benchmark
