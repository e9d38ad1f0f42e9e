#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kestrova::menubar {
class MenuBarLabel;
}
namespace kestrova::platform {
class StatusItemHost;
}

namespace kestrova::app {

// Keeps the tray item on the menu-bar label (text, symbol, spoken value as the tooltip) and routes its
// clicks: a click goes to `onActivate` with the host's point, else the dashboard comes forward.
class TrayController : public QObject {
    Q_OBJECT
public:
    explicit TrayController(std::shared_ptr<platform::StatusItemHost> host, QObject* parent = nullptr);

    // Whether the item is in a tray now; without one the dashboard is the program's only face.
    bool install();
    bool isInstalled() const { return installed_; }

    // Shows this label from now on.
    void follow(menubar::MenuBarLabel& label);
    // The spoken value as hosts show it: they read the tooltip as markup.
    static QString tooltipText(const QString& accessibilityText);

    std::function<void(int x, int y)> onActivate;

private:
    void show(const menubar::MenuBarLabel& label);

    std::shared_ptr<platform::StatusItemHost> host_;
    bool installed_ = false;
};

} // namespace kestrova::app
