#include "app/AppState.h"

namespace kestrova::app {

namespace {
QStringList sectionNames() {
    QStringList names{NavItem(NavItem::rig).rawValue()}; // the first is the start
    for (const NavItem item : NavItem::allCases())
        if (!(item == NavItem::rig)) names << item.rawValue();
    return names;
}
} // namespace

AppState::AppState(QObject* parent) : core::Navigation(sectionNames(), parent) {}

} // namespace kestrova::app
