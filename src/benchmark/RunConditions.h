#pragma once

#include <QString>
#include <QStringList>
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

    friend bool operator==(const RunConditions&, const RunConditions&) = default;
};

// The kernel release's first three numbers ("6.1.0-18-amd64" gives "6.1.0"); missing parts read 0.
QString systemVersionString(QStringView kernelRelease);
QString systemVersionString();

} // namespace kestrova::benchmark
