#include "hardware/SensorsMonitor.h"

#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"
#include "hardware/AppleSMC.h"
#include "hardware/SensorNaming.h"
#include "platform/Port.h"
#include "platform/SensorSource.h"
#include "platform/SmcTransport.h"

#include <cmath>

namespace kestrova::hardware {
using core::lifecycle;

namespace {

const QString kCelsius = QStringLiteral("\u00B0C");
// The kernel also exposes the controller as a sensor chip; its readings are the controller's own.
const QString kControllerChip = QStringLiteral("applesmc");

core::SensorReading reading(const QString& id, const QString& name, double value) {
    return core::SensorReading{id, name, value, kCelsius};
}

} // namespace

SensorsMonitor::SensorsMonitor(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "SensorsMonitor constructed";
}

void SensorsMonitor::start(double seconds) {
    timer_.stop();
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "SensorsMonitor start" << seconds;
}

void SensorsMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "SensorsMonitor stop";
}

const QStringList& SensorsMonitor::temperatureKeys() {
    static const QStringList keys = {QStringLiteral("Tp01"), QStringLiteral("Tp05"), QStringLiteral("Tp09"),
                                     QStringLiteral("TC0C"), QStringLiteral("TC0P"), QStringLiteral("TC0D"),
                                     QStringLiteral("TB0T"), QStringLiteral("Tg05"), QStringLiteral("TL0P"),
                                     QStringLiteral("Tm0P")};
    return keys;
}

SensorsMonitor::Poll SensorsMonitor::poll(platform::SmcTransport& smc, platform::SensorSource& chips) {
    Poll result;
    bool controllerOpen = false;
    std::optional<SMCError> controllerError;
    try {
        AppleSMC client(smc);
        controllerOpen = true;
        // A controller that reports no fans, or whose fan table fails, still has temperatures to give.
        try {
            result.fans = client.readFans();
        } catch (const SMCError& e) {
            if (e.kind() != SMCError::Kind::fanNotFound) controllerError = e;
        }
        for (const QString& key : temperatureKeys()) {
            try {
                const auto value = client.readValue(key);
                if (value && std::isfinite(*value) && plausible(*value))
                    result.temperatures.append(reading(key, key, *value));
            } catch (const SMCError&) {
                // A key this controller lacks, or one failed call: that key is left out.
            }
        }
    } catch (const SMCError& e) {
        if (e.kind() != SMCError::Kind::serviceNotFound) controllerError = e;
    }

    const bool controllerFans = !result.fans.isEmpty();
    const bool controllerTemperatures = !result.temperatures.isEmpty();
    const platform::SensorScan scan = chips.scan();
    for (const auto& t : scan.temperatures) {
        if (controllerTemperatures && t.chip == kControllerChip) continue;
        if (!std::isfinite(t.celsius) || !plausible(t.celsius)) continue;
        const QString key = sensorPseudoKey(t.chip, t.input);
        result.temperatures.append(reading(key, t.label.isEmpty() ? key : t.label, t.celsius));
    }
    for (const auto& f : scan.fans) {
        if (controllerFans && f.chip == kControllerChip) continue;
        result.fans.append({result.fans.size(), f.rpm, f.minRPM, f.maxRPM});
    }

    // A message only when no source of readings exists at all; a controller that would not open is
    // the more telling reason where it is the only candidate.
    if (!controllerOpen && !scan.anySource)
        result.message = controllerError ? controllerError->message() : noSensorsMessage();
    return result;
}

void SensorsMonitor::refresh() {
    if (isLoading_) return;
    isLoading_ = true;
    emit isLoadingChanged();
    // The ports are taken here, on the main thread, so a test's stand-ins are the ones read.
    auto smc = platform::portShared<platform::SmcTransport>();
    auto chips = platform::portShared<platform::SensorSource>();
    core::runOffMain(this, [smc, chips] { return poll(*smc, *chips); }, [this](const Poll& p) { publish(p); });
}

void SensorsMonitor::publish(const Poll& poll) {
    if (poll.fans != fans_) {
        fans_ = poll.fans;
        emit fansChanged();
    }
    if (poll.temperatures != temperatures_) {
        temperatures_ = poll.temperatures;
        emit temperaturesChanged();
    }
    if (poll.message != lastError_) {
        lastError_ = poll.message;
        emit lastErrorChanged();
    }
    isLoading_ = false;
    emit isLoadingChanged();
    emit pollFinished();
}

QVariantList SensorsMonitor::fansList() const {
    QVariantList out;
    for (const auto& f : fans_) out.append(QVariant::fromValue(f));
    return out;
}

QVariantList SensorsMonitor::temperaturesList() const {
    QVariantList out;
    for (const auto& t : temperatures_) out.append(QVariant::fromValue(t));
    return out;
}

} // namespace kestrova::hardware
