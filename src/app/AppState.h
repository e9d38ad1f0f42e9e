#pragma once

#include "app/NavItem.h"
#include "core/Navigation.h"

#include <QString>
#include <optional>

namespace kestrova::app {

// The dashboard's navigation over the app's own sections: the selected section (never absent, the rig
// at the start) and an application handed to the uninstaller.
class AppState : public core::Navigation {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);

    NavItem selection() const { return NavItem::fromRawValue(selectionName()).value_or(NavItem::rig); }
    void setSelection(NavItem item) { setSelectionName(item.rawValue()); }

    std::optional<QString> uninstallTarget() const {
        const QString path = uninstallTargetText();
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    void setUninstallTarget(const std::optional<QString>& path) { setUninstallTargetText(path.value_or(QString())); }
};

} // namespace kestrova::app
