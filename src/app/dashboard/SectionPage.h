#pragma once

#include "app/NavItem.h"
#include "core/MonitorSurface.h"

#include <QList>
#include <QString>
#include <optional>

namespace kestrova::app {

// How the dashboard shows one section: the view that draws it, the QML file that builds that view in
// the detail column, and the monitor surface whose demand it holds while on screen. A new section is
// one more row of table(); the detail column itself knows no section by name.
struct SectionPage {
    NavItem::Case section;
    QString view;      // "" while the section's view is not built; the placeholder then stands in
    QString component; // a file of this QML module, relative to DetailColumn.qml
    std::optional<core::MonitorSurface> surface;

    // One row per section, in the sections' declaration order.
    static const QList<SectionPage>& table();
    static const SectionPage& of(NavItem item);
};

} // namespace kestrova::app
