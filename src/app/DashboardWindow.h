#pragma once

#include <QWidget>

namespace kestrova::app {

class UpdaterService;

// The dashboard window "Kestrova" in its smallest form: it exists so the program has a window to show,
// raise and close while the real dashboard is being built.
class DashboardWindow : public QWidget {
    Q_OBJECT
public:
    // The update check is offered only when the build has a usable feed.
    explicit DashboardWindow(UpdaterService& updater, QWidget* parent = nullptr);

    // Opens the window, or brings it forward when it is open.
    void present();

private:
    void tellUpdateResult(bool userInitiated);

    UpdaterService& updater_;
};

} // namespace kestrova::app
