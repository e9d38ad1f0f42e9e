#pragma once


#include <QObject>
#include <functional>

namespace kestrova::cleanup {

// The uninstaller. Not built yet: it removes nothing.
class UninstallerManager : public QObject {
    Q_OBJECT
public:
    explicit UninstallerManager(QObject* parent = nullptr);

    // Bytes moved to the Trash, items, and whether the application itself was among them.
    std::function<void(quint64 bytes, qint64 items, bool removedApp)> onUninstalled;
    std::function<void()> onScanCompleted;
};

} // namespace kestrova::cleanup
