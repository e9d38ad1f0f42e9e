#pragma once

#include "platform/StatusItemHost.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kestrova::menubar {
class MenuBarLabel;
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
    // The symbol drawn at the tray's sizes (22 and 44 pixels square), for hosts that cannot find the theme
    // icon the item names; the warning in the alert orange, the gauge in a grey that reads on light and
    // dark panels alike.
    static QList<platform::StatusIconPixmap> iconPixmaps(const QString& symbol);

    std::function<void(int x, int y)> onActivate;

private:
    void show(const menubar::MenuBarLabel& label);
    void showSymbol(const QString& symbol);

    std::shared_ptr<platform::StatusItemHost> host_;
    bool installed_ = false;
    QString symbol_;
};

} // namespace kestrova::app
