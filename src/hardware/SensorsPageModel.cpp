/*
 * Turns a SensorsMonitor's readings into row maps for a view, using the temperature unit from the
 * user defaults. Signals from the monitor, the theme and the defaults lead to rebuild functions;
 * each recomputes its whole part, compares it with what is stored and signals only a difference.
 * setMonitor() and setDefaults() swap a source by cutting the old connections, making new ones and
 * reading the new source at once.
 */
#include "hardware/SensorsPageModel.h"

#include "core/Formatters.h"
#include "core/UserDefaults.h"
#include "hardware/SensorNaming.h"
#include "hardware/SensorsFormat.h"
#include "ui/Theme.h"

#include <cmath>

namespace kestrova::hardware {
namespace fmt = sensorsformat;

namespace {
const QString kUnitKey = QStringLiteral("temperatureUnit");
}

SensorsPageModel::SensorsPageModel(QObject* parent) : QObject(parent) {
    // Null selects the standard defaults. The call also makes the first connection and reads the
    // unit, so it is known before a monitor is set.
    setDefaults(nullptr);
    // The row and peak colours are the theme's, so a change of appearance recolours them.
    connect(&ui::Theme::instance(), &ui::Theme::changed, this, &SensorsPageModel::rebuildTemperatures);
}

core::UserDefaults& SensorsPageModel::store() const {
    return defaults_ ? *defaults_ : core::UserDefaults::standard();
}

void SensorsPageModel::setDefaults(core::UserDefaults* defaults) {
    // Has to be assigned before store() is called below, which picks the store from it.
    defaults_ = defaults;
    // The handle cuts just the connection to the previous store and leaves those to the theme and
    // monitor. On the first call it is empty and this does nothing.
    disconnect(defaultsConnection_);
    defaultsConnection_ = connect(&store(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key == kUnitKey) readUnit();
    });
    readUnit();
}

void SensorsPageModel::readUnit() {
    // With no stored unit, "C" applies.
    const QString unit = store().stringValue(kUnitKey).value_or(QStringLiteral("C"));
    if (unit == unit_) return;
    unit_ = unit;
    emit unitChanged();
    // Fan rows hold no temperature, so a new unit leaves them alone.
    rebuildTemperatures();
}

void SensorsPageModel::setMonitor(SensorsMonitor* monitor) {
    if (monitor == monitor_) return;
    // The null arguments cut every connection from the old monitor to this object. Without this
    // its signals would go on triggering rebuilds after it was replaced.
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = monitor;
    if (monitor_) {
        connect(monitor_, &SensorsMonitor::fansChanged, this, &SensorsPageModel::rebuildFans);
        connect(monitor_, &SensorsMonitor::temperaturesChanged, this, &SensorsPageModel::rebuildTemperatures);
        connect(monitor_, &SensorsMonitor::lastErrorChanged, this, &SensorsPageModel::rebuildError);
    }
    emit monitorChanged();
    // The monitor signals changes only, so readings it already holds would not show until they
    // next differ; they are pulled now. With a null monitor these three calls clear the rows and
    // the error.
    rebuildFans();
    rebuildTemperatures();
    rebuildError();
}

void SensorsPageModel::rebuildFans() {
    QVariantList rows;
    if (monitor_) {
        for (const core::FanReading& fan : monitor_->fans()) {
            // The gauge needs a current speed and the range does not: a fan with limits 1200 and
            // 6000 but no speed shows "No reading" and its range, without a gauge.
            const auto gauge = fmt::fanGaugeFraction(fan);
            const QString range = fmt::fanRangeText(fan);
            rows.append(QVariantMap{{QStringLiteral("key"), QString::number(fan.index)},
                                    {QStringLiteral("title"), fmt::fanTitle(fan)},
                                    {QStringLiteral("hasReading"), fan.actualRPM && std::isfinite(*fan.actualRPM)},
                                    {QStringLiteral("speedText"), fmt::fanSpeedText(fan.actualRPM)},
                                    {QStringLiteral("showsGauge"), gauge.has_value()},
                                    {QStringLiteral("gaugeFraction"), gauge.value_or(0)},
                                    {QStringLiteral("showsRange"), !range.isEmpty()},
                                    {QStringLiteral("rangeText"), range}});
        }
    }
    if (rows == fans_) return;
    fans_ = rows;
    emit fansChanged();
}

void SensorsPageModel::rebuildTemperatures() {
    QVariantList rows;
    QList<core::SensorReading> readings;
    if (monitor_) readings = monitor_->temperatures();
    QStringList keys;
    for (const auto& r : readings) keys << r.id;
    // Titles are made from the complete key list, as a number depends on repeats elsewhere in it.
    // One title comes back per key in the same order, which is why titles[i] belongs to
    // readings[i].
    const QStringList titles = sensorTitles(keys);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const auto& r = readings[i];
        const QString value = core::formatTemperature(r.value, unit_);
        // The raw key (or the driver's label) shows below a group title; a key without a group is the title.
        const bool showsKey = sensorGroupName(r.id).has_value();
        // Meter, tint and emphasis take r.value in Celsius whatever the unit, so switching it
        // changes only the texts. A lone "TC0P" at 85 becomes "CPU" with raw key "TC0P", fraction
        // 0.85, the red tint and emphasis.
        rows.append(QVariantMap{{QStringLiteral("key"), r.id},
                                {QStringLiteral("title"), titles[i]},
                                {QStringLiteral("showsKey"), showsKey},
                                {QStringLiteral("rawKey"), r.name},
                                {QStringLiteral("valueText"), value},
                                {QStringLiteral("fraction"), fmt::meterFraction(r.value)},
                                {QStringLiteral("tint"), fmt::rowTint(r.value)},
                                {QStringLiteral("emphasised"), fmt::emphasised(r.value)},
                                {QStringLiteral("striped"), i % 2 == 0},
                                {QStringLiteral("spoken"), showsKey ? titles[i] + u' ' + r.name + u' ' + value
                                                                    : titles[i] + u' ' + value}});
    }
    const QString peak = fmt::peakText(readings, unit_);
    const auto peakCelsius = fmt::peakCelsius(readings);
    // Without readings the tint is an invalid QColor, matching the empty peak text.
    const QColor tint = peakCelsius ? fmt::peakTint(*peakCelsius) : QColor();
    // One signal covers all three values, so all are compared. The tint can differ alone: a cool
    // peak uses the theme's secondary colour, which the rows do not.
    if (rows == temperatures_ && peak == peakText_ && tint == peakTint_) return;
    temperatures_ = rows;
    peakText_ = peak;
    peakTint_ = tint;
    emit temperaturesChanged();
}

void SensorsPageModel::rebuildError() {
    // A missing monitor counts as no error, so detaching one clears its message.
    const QString error = monitor_ ? monitor_->lastErrorText() : QString();
    if (error == lastError_) return;
    lastError_ = error;
    emit lastErrorChanged();
}

} // namespace kestrova::hardware
