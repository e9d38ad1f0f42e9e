#include "app/DashboardWindow.h"

#include "app/UpdaterService.h"
#include "app/WindowBridge.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::app {

DashboardWindow::DashboardWindow(UpdaterService& updater, QWidget* parent) : QWidget(parent), updater_(updater) {
    setWindowTitle(QStringLiteral("Kestrova"));
    setObjectName(QStringLiteral("main"));
    setMinimumSize(840, 540);
    resize(1100, 700);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Kestrova is running. Its dashboard is not built yet."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* quit = new QPushButton(QStringLiteral("Quit Kestrova"), this);
    connect(quit, &QPushButton::clicked, this, [] { WindowBridge::call(WindowBridge::shared().quit); });
    layout->addWidget(quit, 0, Qt::AlignCenter);
    if (updater_.isConfigured()) {
        auto* check = new QPushButton(QStringLiteral("Check for Updates…"), this);
        check->setEnabled(updater_.canCheckForUpdates());
        // The button is the context object, so this connection ends with it. The setEnabled()
        // above covers the state before the first signal.
        connect(&updater_, &UpdaterService::canCheckForUpdatesChanged, check,
                [this, check] { check->setEnabled(updater_.canCheckForUpdates()); });
        connect(check, &QPushButton::clicked, &updater_, &UpdaterService::checkForUpdates);
        layout->addWidget(check, 0, Qt::AlignCenter);
    }
    // Connected whether or not the button exists, so a check started elsewhere is reported here
    // too.
    connect(&updater_, &UpdaterService::checkFinished, this, &DashboardWindow::tellUpdateResult);
}

void DashboardWindow::tellUpdateResult(bool userInitiated) {
    const bool newer = updater_.lastOutcome() == UpdaterService::Outcome::updateAvailable;
    // The silent daily check speaks up only when there is something new.
    if (!userInitiated && !newer) return;
    QMessageBox box(newer ? QMessageBox::Information : QMessageBox::NoIcon, QStringLiteral("Kestrova"),
                    updater_.statusText(), QMessageBox::NoButton, this);
    QPushButton* open = newer ? box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole) : nullptr;
    box.addButton(newer ? QStringLiteral("Later") : QStringLiteral("OK"), QMessageBox::RejectRole);
    box.exec();
    // open is null when nothing newer was found, so that box can never lead to the download page.
    if (open && box.clickedButton() == open) updater_.openDownloadPage();
}

// show() changes nothing on a window that is already visible; raising and activating bring that
// one forward.
void DashboardWindow::present() {
    show();
    raise();
    activateWindow();
}

} // namespace kestrova::app
