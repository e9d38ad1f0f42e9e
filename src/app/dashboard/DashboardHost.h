#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>
#include <QPointer>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace kestrova::app {

class AppServices;
class DashboardModel;
class MenuCommands;
class PreferencesLogic;
class ServiceEnvironment;

// Owns the dashboard window "main": its QML engine, the models its views bind to, and the wiring of
// those models to the program's services. The window is built on first use and lives until exit.
class DashboardHost : public QObject {
    Q_OBJECT
public:
    // `appDelegate` goes into the views' environment (null in tools and tests).
    DashboardHost(AppServices& services, QObject* appDelegate, QObject* parent = nullptr);
    ~DashboardHost() override;

    // Opens the window, or brings it forward when it is open.
    void present();
    // The window, building it when needed; null when its QML failed to load.
    QQuickWindow* window();

    // Receives the engine's QML warnings (the screenshot tool fails on any); set before window().
    std::function<void(const QList<QQmlError>&)> onWarnings;

    DashboardModel& model() const { return *model_; }
    PreferencesLogic& preferences() const { return *preferences_; }
    MenuCommands& commands() const { return *commands_; }
    ServiceEnvironment& environment() const { return *environment_; }

private:
    // The answer of an update check: always for one the user asked for, else only news of a newer version.
    void tellUpdateResult(bool userInitiated);

    AppServices& services_;
    std::unique_ptr<DashboardModel> model_;
    std::unique_ptr<PreferencesLogic> preferences_;
    std::unique_ptr<MenuCommands> commands_;
    std::unique_ptr<ServiceEnvironment> environment_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
};

// Prepares an engine for the program's window roots: the kit and the application icons.
void prepareRootEngine(QQmlEngine& engine);

} // namespace kestrova::app
