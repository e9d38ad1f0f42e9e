#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kestrova::platform {

// One temperature input of a sensor chip, in degrees Celsius.
struct ChipTemperature {
    QString chip;    // the chip's name ("coretemp", "nvme"), unique within one scan ("nvme#2")
    QString input;   // the input's own name ("temp1", or "zone0" for a thermal zone)
    QString label;   // the driver's label, or empty
    double celsius = 0;
    bool operator==(const ChipTemperature&) const = default;
};

// One fan input; a speed the driver did not give, or gave unreadably, is absent.
struct ChipFan {
    QString chip;
    QString input; // "fan1"
    std::optional<double> rpm, minRPM, maxRPM;
    bool operator==(const ChipFan&) const = default;
};

struct SensorScan {
    bool anySource = false; // some sensor chip or thermal zone exists, readable or not
    QList<ChipTemperature> temperatures;
    QList<ChipFan> fans;
};

// Every temperature and fan the kernel's sensor drivers expose, in the kernel's chip order.
class SensorSource {
public:
    virtual ~SensorSource() = default;
    virtual SensorScan scan() = 0;

    static std::shared_ptr<SensorSource> makeDefault();
};

} // namespace kestrova::platform
