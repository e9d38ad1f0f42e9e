#include "ShotPopover.h"

#include "app/AppServices.h"
#include "app/LegalService.h"
#include "app/dashboard/PopoverHost.h"
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "ui/Theme.h"
#include "ui/UIDensity.h"

#include <QEventLoop>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

namespace kestrova::shot {
namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QImage renderPopover(bool accepted, ShotOptions& options) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    if (accepted && !defaults.contains(app::LegalService::versionKey))
        defaults.setValue(app::LegalService::versionKey, app::LegalService::currentVersion);
    // The tool runs in a fresh home, where the agreement is not accepted yet.
    app::AppServices& services = app::AppServices::shared();
    services.start();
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

    // Side by side, top-aligned, on the window colour.
    int width = 0, height = 0;
    for (const QImage& part : parts) {
        width += part.width() + 16;
        height = std::max(height, part.height());
    }
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(ui::themeColors(ui::Theme::instance().dark()).window.darker(115));
    QPainter painter(&sheet);
    int x = 0;
    for (const QImage& part : parts) {
        painter.drawImage(x, 0, part);
        x += part.width() + 16;
    }
    return sheet;
}

} // namespace

QList<ShotPage> popoverPages() {
    return {{QStringLiteral("popover"), QStringLiteral("the tray popover at the three densities"),
             [](ShotOptions& o) { return renderPopover(true, o); }},
            {QStringLiteral("popover-gate"), QStringLiteral("the tray popover before the agreement is accepted"),
             [](ShotOptions& o) { return renderPopover(false, o); }}};
}

} // namespace kestrova::shot
