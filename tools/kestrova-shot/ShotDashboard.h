#pragma once

#include "ShotPages.h"

#include "app/NavItem.h"

class QQuickWindow;
namespace kestrova::app {
class AppServices;
}

namespace kestrova::shot {

// One page per dashboard section, named by the section's raw value ("overview", "settings", …): the
// real window over the real services, past the agreement, after a few seconds of sampling.
QList<ShotPage> dashboardPages();

// Past the agreement and the welcome, unless a --settings says otherwise; before the services are built.
void passDashboardGates();
// The real window on one section; `settled`, when given, runs once the monitors have sampled.
QImage renderDashboardSection(const app::NavItem section, ShotOptions& options,
                              const std::function<void(app::AppServices&, QQuickWindow*)>& settled);

} // namespace kestrova::shot
