#pragma once

#include "core/AppDiskUsage.h"
#include "core/TimedMonitor.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova::platform {
struct InstalledApp;
}

namespace kestrova::disks {

// The installed-application size monitor: the desktop's installed applications with the disk space
// each install takes, largest first.
class DiskMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program's services own the one monitor.")
    Q_PROPERTY(QVariantList appDisks READ appDisksVariant NOTIFY appDisksChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    explicit DiskMonitor(QObject* parent = nullptr);

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One scan and its publication; a call during a scan returns at once. `done` runs after publishing
    // (or at once when the call was dropped).
    void refresh(std::function<void()> done = {});

    // Sizes a list of files and folders; the default runs du in batches. Tests may replace it.
    using Measure = std::function<QHash<QString, std::uint64_t>(const QStringList& paths)>;
    Measure measure;

    // Builds the list: one row per installed app, sizes from the package manager or the measurement,
    // largest first with equal sizes in listing order.
    static QList<core::AppDiskUsage> scan(const std::vector<platform::InstalledApp>& apps, const Measure& measure);

    const QList<core::AppDiskUsage>& appDisks() const { return appDisks_; }
    QVariantList appDisksVariant() const;
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }

signals:
    void appDisksChanged();
    void isLoadingChanged();
    void lastErrorChanged();

private:
    QTimer timer_;
    QList<core::AppDiskUsage> appDisks_;
    bool isLoading_ = false;
    std::optional<QString> lastError_;
};

} // namespace kestrova::disks
