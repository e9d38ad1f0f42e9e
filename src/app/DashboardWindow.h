#pragma once

#include <QWidget>

namespace kestrova::app {

// The dashboard window "Kestrova" in its smallest form: it exists so the program has a window to show,
// raise and close while the real dashboard is being built.
class DashboardWindow : public QWidget {
    Q_OBJECT
public:
    explicit DashboardWindow(QWidget* parent = nullptr);

    // Opens the window, or brings it forward when it is open.
    void present();
};

} // namespace kestrova::app
