#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::platform {

// One installed application: its desktop entry (or AppImage file) and how big its install is. Either the
// package manager already knows the size (`knownBytes`), or `measurePath` names the file or folder whose
// disk usage is the size; neither when nothing could be attributed.
struct InstalledApp {
    QString name;
    QString entryPath; // the .desktop file, or the AppImage itself
    std::optional<quint64> knownBytes;
    QString measurePath;
    bool operator==(const InstalledApp&) const = default;
};

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // In folder order, entries of each folder in listing order.
    virtual std::vector<InstalledApp> list() = 0;

    static std::shared_ptr<InstalledApps> makeDefault();
};

} // namespace kestrova::platform
