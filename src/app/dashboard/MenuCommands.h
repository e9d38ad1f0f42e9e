#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrova::app {

class AppState;
class UpdaterService;

// The menu commands of the dashboard window (and of its shortcuts), each on the main thread.
class MenuCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The menus are given their commands")
    Q_PROPERTY(bool offersUpdateCheck READ offersUpdateCheck CONSTANT)
public:
    MenuCommands(AppState& state, UpdaterService* updater, QObject* parent = nullptr);

    bool offersUpdateCheck() const;

    // "About Kestrova": the dashboard forward on its settings section.
    Q_INVOKABLE void about();
    Q_INVOKABLE void checkForUpdates();
    // Only once launching has finished (the delegate fills the bridge); before that it does nothing.
    Q_INVOKABLE void openDashboard();
    Q_INVOKABLE void nextSection() { step(+1); }
    Q_INVOKABLE void previousSection() { step(-1); }
    Q_INVOKABLE void toggleFloatingMonitor();
    Q_INVOKABLE void quit();

private:
    void showDashboard();
    void step(int offset);

    AppState& state_;
    UpdaterService* updater_;
};

} // namespace kestrova::app
