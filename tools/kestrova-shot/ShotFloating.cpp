#include "ShotFloating.h"

#include "app/AppServices.h"
#include "app/dashboard/FloatingPanelHost.h"
#include "core/MonitorCoordinator.h"
#include "core/MonitorSurface.h"
#include "core/UserDefaults.h"

#include <QEventLoop>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

namespace kestrova::shot {
namespace {

QImage renderPanel(const QString& page, const QList<QSize>& sizes, ShotOptions& options) {
    core::UserDefaults& defaults = core::UserDefaults::standard();
    defaults.setValue(QStringLiteral("floatingPage"), page);
    app::AppServices& services = app::AppServices::shared();
    services.start();
    services.coordinator().setDemand(core::MonitorSurface::floatingPanel, page != QLatin1String("benchmark"));
    services.coordinator().refreshWindowVisibility();
    services.coordinator().scheduleApply();
    app::FloatingPanelHost host(services, nullptr, [&options](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) options.qmlWarnings.append(w.toString());
    });
    QQuickWindow* window = host.quickWindow();
    if (!window) return {};
    host.setGround(0.88, true);

    QList<QImage> parts;
    bool first = true;
    for (const QSize& size : sizes) {
        window->resize(size);
        host.present();
        // The first frame waits for the monitors' first samples.
        settle(first ? 3500 : 800);
        first = false;
        parts.append(window->grabWindow());
    }
    host.orderOut();
    services.stopAllMonitors();

    // A desktop-like backdrop, so the ground's translucency reads.
    return sideBySide(parts, QColor(58, 86, 120));
}

} // namespace

QList<ShotPage> floatingPages() {
    return {{QStringLiteral("floating-panel"),
             QStringLiteral("the floating panel's monitor page: wide (480 × 460), default (320 × 400) and smallest (260 × 220)"),
             [](ShotOptions& o) {
                 return renderPanel(QStringLiteral("monitor"), {QSize(480, 460), QSize(320, 400), QSize(260, 220)}, o);
             }},
            {QStringLiteral("floating-panel-benchmark"), QStringLiteral("the floating panel on its benchmark page"),
             [](ShotOptions& o) { return renderPanel(QStringLiteral("benchmark"), {QSize(320, 400)}, o); }}};
}

} // namespace kestrova::shot
