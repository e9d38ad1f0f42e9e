#pragma once

#include "alerts/ResourceAlert.h"
#include "core/ProcessSample.h"
#include "core/ResourceSnapshot.h"
#include "health/HealthIssue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::core {
class SystemMonitor;
class UserDefaults;
}
namespace kestrova::cleanup {
class CacheManager;
}
namespace kestrova::aiusage {
class TokenLedger;
class ProviderUsageMonitor;
}
namespace kestrova::platform {
class Clock;
class NotificationAuthority;
class UserNotifications;
}

namespace kestrova::alerts {

// What one evaluation reads of the services it was given. The constructor fills every reader from them;
// tests replace single readers.
struct AlertInputs {
    std::function<core::ResourceSnapshot()> snapshot;
    std::function<QList<core::ProcessSample>()> processes;
    std::function<double()> swapOutRate;         // bytes per second
    std::function<bool()> samplesTotalsOnly;     // the sampler lists no processes now
    // Sweeps the processes once and then calls back on the main thread.
    std::function<void(std::function<void()>)> refreshProcesses;
    std::function<quint64()> cacheBytes;         // the sizes of the cache items found
    std::function<double()> ledgerToday, ledgerMonth, providerToday, providerMonth;
    std::function<bool()> hasProviderAccounts;
};

// Decides every 10 seconds which resource alerts are open: CPU, memory, startup disk (the home
// filesystem), swap, AI spend and the program's own health, at most one each, critical first. Newly
// raised alerts go to the desktop's notifications, at most once per 900 s per identifier. Main thread only.
class AlertCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alert centre is the program's own")
    Q_PROPERTY(QString notificationStatus READ notificationStatus NOTIFY notificationStatusChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeChanged)
public:
    static inline const QString deniedText =
        QStringLiteral("Notifications are unavailable: no notification service answers on this desktop.");
    static constexpr double kNotifySpacingSeconds = 900;
    static constexpr double kSnoozeSeconds = 900;
    static constexpr double kSwapOutLimit = 2097152;   // bytes per second
    static constexpr quint64 kSwapUsedLimit = 6442450944;
    static constexpr quint64 kDiskWarnFree = 53687091200;
    static constexpr quint64 kDiskCriticalFree = 21474836480;

    AlertCenter(core::SystemMonitor& monitor, cleanup::CacheManager& cache, aiusage::TokenLedger& ledger,
                aiusage::ProviderUsageMonitor& providerUsage, QObject* parent = nullptr);
    ~AlertCenter() override;

    // The program's current health issues, read on every evaluation. Set by the container.
    std::function<QList<health::HealthIssue>()> healthIssues;
    // The banners' remedies that belong to the app shell, set by the container: open a section by its raw
    // name, restart the program, and count an actioned alert (with its experience points).
    std::function<void(const QString& section)> onOpenSection;
    std::function<void()> onRestart;
    std::function<void()> onActioned;

    AlertInputs& inputs() { return inputs_; }
    // The settings store read on every use; the program's own unless set.
    void setDefaults(core::UserDefaults* defaults) { defaults_ = defaults; }

    // Starts (or restarts) evaluation every `seconds`; the first comes one interval later.
    void start(double seconds);
    bool isRunning() const { return timer_.isActive(); }
    // One evaluation.
    void tick();
    // Hides the alert's identifier for 900 s and drops it from `active` at once.
    void snooze(const ResourceAlert& alert);
    // Asks whether notifications can be shown (the settings' switch); the answer goes to recordAuthorization.
    void requestAuthorization();
    void recordAuthorization(bool granted);

    const QList<ResourceAlert>& active() const { return active_; }
    int activeCount() const { return int(active_.size()); }
    std::optional<ResourceAlert> alert(const QString& id) const;
    // Publishes a new list; says so only when it differs (the evaluation's last step; tests).
    void setActive(const QList<ResourceAlert>& alerts);
    QString notificationStatus() const { return notificationStatus_; }
    bool notificationsAuthorized() const { return notificationsAuthorized_; }
    qint64 hotCPUChecks() const { return hotCPUChecks_; }
    qint64 hotSwapChecks() const { return hotSwapChecks_; }
    const QHash<QString, QDateTime>& lastNotified() const { return lastNotified_; }

    // The settings as the checks read them.
    bool alertsEnabled() const;
    bool alertNotificationsEnabled() const;
    double warnLevel() const;  // W
    double levels() const;     // C = max(critical setting, W + 3)
    struct Budgets {
        double daily = 0, monthly = 0, warnFraction = 0.8;
    };
    Budgets budgets() const;

signals:
    void activeChanged();
    void notificationStatusChanged();

private:
    void timerFired();
    bool needsProcessDetail() const;
    std::optional<ResourceAlert::Severity> severity(ResourceAlert::Resource resource, double value) const;
    bool hasActive(ResourceAlert::Resource resource) const;
    std::optional<ResourceAlert> checkCPU(const core::ResourceSnapshot& s);
    std::optional<ResourceAlert> checkMemory(const core::ResourceSnapshot& s);
    std::optional<ResourceAlert> checkDisk(const core::ResourceSnapshot& s);
    std::optional<ResourceAlert> checkSwap(const core::ResourceSnapshot& s);
    std::optional<ResourceAlert> checkAISpend();
    std::optional<ResourceAlert> checkHealth();
    void notify(const ResourceAlert& alert);
    core::UserDefaults& store() const;
    QDateTime now() const;

    AlertInputs inputs_;
    core::UserDefaults* defaults_ = nullptr;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::NotificationAuthority> authority_;
    std::shared_ptr<platform::UserNotifications> notifications_;
    QList<ResourceAlert> active_;
    QString notificationStatus_;
    QTimer timer_;
    qint64 hotCPUChecks_ = 0;
    qint64 hotSwapChecks_ = 0;
    QHash<QString, QDateTime> lastNotified_;
    QHash<QString, QDateTime> snoozedUntil_;
    bool notificationsAuthorized_ = false;
    bool evaluating_ = false;
};

} // namespace kestrova::alerts
