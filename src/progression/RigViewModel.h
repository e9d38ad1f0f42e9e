#pragma once

#include "alerts/AdvisorEngine.h"
#include "core/Advice.h"
#include "core/BatteryStatus.h"
#include "core/ResourceSnapshot.h"
#include "core/SystemMonitor.h"
#include "hardware/PowerMonitor.h"
#include "progression/RigProgress.h"
#include "storage/StorageLedger.h"

#include <QColor>
#include <QObject>
#include <algorithm>
#include <limits>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::core {
struct CPUTopology;
}

namespace kestrova::progression {

// The advisor's advice as the start section lists it: largest impact first (none counts as 0), equal
// impacts in the advisor's order; at most four.
QList<core::Advice> topSuggestions(QList<core::Advice> advices);

// One gauge tile of the vitals grid.
struct RigVital {
    QString label;
    QString value;
    double fraction = 0;
    QColor tint;
    QString symbol;
    bool rampsWithLoad = true;
};
// CPU, memory, disk, then GPU and battery when present.
QList<RigVital> rigVitals(const core::ResourceSnapshot& snapshot, std::optional<double> gpuUsage,
                          const std::optional<core::BatteryStatus>& battery);
RigVital batteryVital(const core::BatteryStatus& battery);
// The value's colour: the tint, yellow from 60 % and red from 85 % (or not a number) when it ramps.
QColor vitalValueTint(double fraction, const QColor& tint, bool rampsWithLoad);
// "4 Performance + 4 Efficiency · 16 GB memory".
QString hardwareLine(const core::CPUTopology& topology, quint64 totalMemoryBytes);

// Everything the start section "This Computer" shows: the hero, the vitals, the suggestions and the
// achievement tiles, each a pure function of the services, recomputed when one of them publishes.
class RigViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::hardware::PowerMonitor* power READ power WRITE setPower NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::progression::RigProgress* rig READ rig WRITE setRig NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::alerts::AdvisorEngine* advisor READ advisor WRITE setAdvisor NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::storage::StorageLedger* storage READ storage WRITE setStorage NOTIFY inputsChanged)

    Q_PROPERTY(QString brand READ brand CONSTANT)
    Q_PROPERTY(QString hardwareLine READ hardwareLineText NOTIFY vitalsChanged)
    Q_PROPERTY(QColor heroTint READ heroTint NOTIFY profileChanged)
    Q_PROPERTY(int tier READ tier NOTIFY profileChanged)
    Q_PROPERTY(QVariant composite READ composite NOTIFY profileChanged)
    Q_PROPERTY(int level READ levelNumber NOTIFY profileChanged)
    Q_PROPERTY(double into READ intoXP NOTIFY profileChanged)
    Q_PROPERTY(double span READ spanXP NOTIFY profileChanged)
    // The four counters of the hero: {label, value, symbol, tint}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY profileChanged)
    Q_PROPERTY(QString achievementsCount READ achievementsCount NOTIFY profileChanged)
    // {id, title, detail, symbol, tint, xpText, unlocked, unlockedText, progress}, in catalogue order.
    Q_PROPERTY(QVariantList achievements READ achievements NOTIFY profileChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY profileChanged)
    // {key, label, value, fraction, tint, valueTint, symbol, rampsWithLoad}.
    Q_PROPERTY(QVariantList vitals READ vitals NOTIFY vitalsChanged)
    // {id, icon, title, detail, impactText}; impactText empty without an impact above 0.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY advisorChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY advisorChanged)
public:
    explicit RigViewModel(QObject* parent = nullptr);

    core::SystemMonitor* monitor() const { return monitor_; }
    void setMonitor(core::SystemMonitor* monitor);
    hardware::PowerMonitor* power() const { return power_; }
    void setPower(hardware::PowerMonitor* power);
    RigProgress* rig() const { return rig_; }
    void setRig(RigProgress* rig);
    alerts::AdvisorEngine* advisor() const { return advisor_; }
    void setAdvisor(alerts::AdvisorEngine* advisor);
    storage::StorageLedger* storage() const { return storage_; }
    void setStorage(storage::StorageLedger* storage);

    QString brand() const;
    QString hardwareLineText() const;
    QColor heroTint() const;
    int tier() const;
    QVariant composite() const;
    qint64 level() const;
    // For QML, which has no 64-bit integers.
    int levelNumber() const { return static_cast<int>(std::min<qint64>(level(), std::numeric_limits<int>::max())); }
    double intoXP() const { return static_cast<double>(into()); }
    double spanXP() const { return static_cast<double>(span()); }
    qint64 into() const;
    qint64 span() const;
    QVariantList chips() const;
    QString achievementsCount() const;
    QVariantList achievements() const;
    QString lastError() const;
    QVariantList vitals() const;
    QVariantList suggestions() const;
    bool isScanning() const;

    // The Scan button: asks the advisor for a scan; it publishes the rest.
    Q_INVOKABLE void startScan();
    // Mirrors the ledger's snapshot count into the record and re-checks the achievements; equal counts do
    // nothing. Runs when the section comes on screen and whenever the count changes afterwards.
    Q_INVOKABLE void syncStorageSnapshots();

signals:
    void inputsChanged();
    void profileChanged();
    void vitalsChanged();
    void advisorChanged();

private:
    QPointer<core::SystemMonitor> monitor_;
    QPointer<hardware::PowerMonitor> power_;
    QPointer<RigProgress> rig_;
    QPointer<alerts::AdvisorEngine> advisor_;
    QPointer<storage::StorageLedger> storage_;
    bool synced_ = false;
};

} // namespace kestrova::progression
