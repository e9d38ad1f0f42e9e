#include "app/AppState.h"

namespace kestrova::app {

AppState::AppState(QObject* parent) : QObject(parent) {}

void AppState::setSelection(NavItem item) {
    if (item == selection_) return;
    selection_ = item;
    emit selectionChanged();
}

void AppState::setSelectionName(const QString& raw) {
    if (const auto item = NavItem::fromRawValue(raw)) setSelection(*item);
}

void AppState::setUninstallTarget(std::optional<QString> path) {
    if (path == uninstallTarget_) return;
    uninstallTarget_ = std::move(path);
    emit uninstallTargetChanged();
}

} // namespace kestrova::app
