#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace kestrova::core {
class SystemMonitor;
}
namespace kestrova::platform {
class StatusItemHost;
}

namespace kestrova::app {

// Keeps the tray item's label and tooltip on the latest CPU and memory figures and routes its clicks.
// Until the popover exists a click shows the dashboard.
class TrayController : public QObject {
    Q_OBJECT
public:
    explicit TrayController(std::shared_ptr<platform::StatusItemHost> host, QObject* parent = nullptr);

    // Whether the item is in a tray now; without one the dashboard is the program's only face.
    bool install();
    bool isInstalled() const { return installed_; }

    // Percent of the whole machine and percent of memory used; truncated to whole numbers.
    void update(double cpuPercent, double memoryPercent);
    // Follows every snapshot of the sampler.
    void follow(core::SystemMonitor& monitor);
    static QString labelText(double cpuPercent, double memoryPercent);
    static QString tooltipText(double cpuPercent, double memoryPercent);

private:
    std::shared_ptr<platform::StatusItemHost> host_;
    bool installed_ = false;
};

} // namespace kestrova::app
