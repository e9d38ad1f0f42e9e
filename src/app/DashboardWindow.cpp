#include "app/DashboardWindow.h"

#include "app/WindowBridge.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::app {

DashboardWindow::DashboardWindow(QWidget* parent) : QWidget(parent) {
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
}

void DashboardWindow::present() {
    show();
    raise();
    activateWindow();
}

} // namespace kestrova::app
