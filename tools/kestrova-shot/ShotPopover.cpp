#include "ShotPopover.h"

#include "app/AppServices.h"
#include "app/LegalService.h"
#include "app/dashboard/DashboardHost.h"
#include "app/dashboard/PopoverHost.h"
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/SensorSource.h"
#include "platform/linux/HwmonSensorSource.h"
#include "ui/Theme.h"
#include "ui/UIDensity.h"

#include <QEventLoop>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

namespace kestrova::shot {
namespace {

QImage renderPopover(bool accepted, ShotOptions& options) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    if (accepted && !defaults.contains(app::LegalService::versionKey))
        defaults.setValue(app::LegalService::versionKey, app::LegalService::currentVersion);
    // The tool runs in a fresh home, where the agreement is not accepted yet.
    app::AppServices& services = app::AppServices::shared();
    services.start();
    // As in the program, the dashboard's host exists beside the popover: it turns the popover's demand
    // into running monitors (the sensors poll only on demand).
    app::DashboardHost dashboard(services, nullptr);
    app::PopoverHost host(services, nullptr);
    host.onWarnings = [&options](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) options.qmlWarnings.append(w.toString());
    };
    QQuickWindow* window = host.window();
    if (!window) return {};
    services.coordinator().refreshWindowVisibility();

    QList<QImage> parts;
    for (ui::UIDensity density : ui::kAllDensities) {
        defaults.setValue(QStringLiteral("uiDensity"), ui::rawValue(density));
        host.showAt(QPoint(400, 10));
        settle(density == ui::UIDensity::compact ? 3000 : 800);
        parts.append(window->grabWindow());
        host.hide();
    }
    services.stopAllMonitors();

    return sideBySide(parts, ui::themeColors(ui::Theme::instance().dark()).window.darker(115));
}

} // namespace

QList<ShotPage> popoverPages() {
    return {{QStringLiteral("popover"), QStringLiteral("the tray popover at the three densities"),
             [](ShotOptions& o) { return renderPopover(true, o); }},
            {QStringLiteral("popover-gate"), QStringLiteral("the tray popover before the agreement is accepted"),
             [](ShotOptions& o) { return renderPopover(false, o); }},
            // The Sensors row over a laptop's sensor tree with two fans, as no shared machine has one.
            {QStringLiteral("popover-sensors-fixture"),
             QStringLiteral("the tray popover over the laptop sensor fixture (tests/fixtures)"), [](ShotOptions& o) {
                 platform::installPort<platform::SensorSource>(std::make_shared<platform::linux_::HwmonSensorSource>(
                     QStringLiteral(KESTROVA_SHOT_FIXTURES "/hwmon-laptop-fans")));
                 return renderPopover(true, o);
             }}};
}

} // namespace kestrova::shot
