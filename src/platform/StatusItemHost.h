#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kestrova::platform {

// One size of the item's icon: width × height pixels, row by row, each 0xAARRGGBB, not premultiplied.
struct StatusIconPixmap {
    int width = 0;
    int height = 0;
    QList<quint32> pixels;
    bool operator==(const StatusIconPixmap&) const = default;
};

// The program's item in the system tray. Hosts that can show text show `label`; every host shows the
// tooltip. Main thread only.
class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;

    // Whether a tray host runs on this desktop now.
    virtual bool isAvailable() const = 0;
    // Puts the item in the tray (again, after the tray restarts); false when there is none.
    virtual bool show() = 0;
    virtual void setLabel(const QString& label, const QString& tooltip) = 0;
    // The item's symbol by its name in the icon table ("gauge", "exclamationmark.triangle.fill"), and the
    // same symbol drawn at a few sizes for hosts that find no theme icon by name.
    virtual void setSymbol(const QString& symbol, const QList<StatusIconPixmap>& pixmaps) = 0;

    // Primary click, at the screen point the host gives (0, 0 where it gives none).
    std::function<void(int x, int y)> onActivate;
    std::function<void()> onSecondaryActivate; // middle click
    // An entry of the item's own menu, for hosts that open a menu on a click instead of telling the item.
    enum class MenuEntry { showSummary, openDashboard, floatingMonitor, quit };
    std::function<void(MenuEntry)> onMenuEntry;

    static std::shared_ptr<StatusItemHost> makeDefault();
};

} // namespace kestrova::platform
