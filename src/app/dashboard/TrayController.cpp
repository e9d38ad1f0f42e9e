/*
 * Keeps the host's tray item in step with the label and turns the item's clicks and menu entries
 * into calls on the rest of the program. Label changes enter through follow(), pass through show()
 * and reach the host as a symbol with its pixmaps and a text with its tooltip. Input goes the
 * other way, to `onActivate` or to the hooks in WindowBridge. The constructor gives the host its
 * callbacks and a zero reading first, so install() shows an item that is already filled in. With a
 * null host these calls do nothing and install() returns false.
 */
#include "app/dashboard/TrayController.h"

#include "app/WindowBridge.h"
#include "menubar/MenuBarLabel.h"
#include "platform/StatusItemHost.h"
#include "ui/Icons.h"

#include <QImage>
#include <QPainter>

namespace kestrova::app {

TrayController::TrayController(std::shared_ptr<platform::StatusItemHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    if (!host_) return;
    host_->onActivate = [this](int x, int y) {
        // Looked up at click time, so `onActivate` may be set after construction and after
        // install().
        if (onActivate) onActivate(x, y);
        else WindowBridge::call(WindowBridge::shared().showMain);
    };
    host_->onSecondaryActivate = [] { WindowBridge::call(WindowBridge::shared().showMain); };
    host_->onMenuEntry = [this](platform::StatusItemHost::MenuEntry entry) {
        using Entry = platform::StatusItemHost::MenuEntry;
        switch (entry) {
        // Goes through the callback set above, so this entry falls back to the main window just as
        // a click does.
        case Entry::showSummary: host_->onActivate(0, 0); break; // at the pointer: the menu gives no point
        case Entry::openDashboard: WindowBridge::call(WindowBridge::shared().showMain); break;
        case Entry::floatingMonitor: WindowBridge::call(WindowBridge::shared().toggleFloating); break;
        case Entry::quit: WindowBridge::call(WindowBridge::shared().quit); break;
        }
    };
    showSymbol(menubar::MenuBarLabel::symbolFor(0));
    host_->setLabel(menubar::MenuBarLabel::textFor(0, 0),
                    tooltipText(menubar::MenuBarLabel::accessibilityTextFor(0, 0, 0)));
}

bool TrayController::install() {
    // Stops at the first failure: show() is not tried on an unavailable host.
    installed_ = host_ && host_->isAvailable() && host_->show();
    return installed_;
}

QString TrayController::tooltipText(const QString& accessibilityText) { return accessibilityText.toHtmlEscaped(); }

QList<platform::StatusIconPixmap> TrayController::iconPixmaps(const QString& symbol) {
    const std::optional<ui::IconDrawing> drawing = ui::iconFor(symbol);
    if (!drawing) return {};
    const QColor color =
        symbol == menubar::MenuBarLabel::symbolFor(1) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0x8E, 0x8E, 0x93);
    QList<platform::StatusIconPixmap> out;
    for (const int size : {22, 44}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The one-pixel margin leaves a 20-pixel square at size 22 and a 42-pixel square at 44.
        const bool painted = ui::paintIcon(painter, *drawing, QRectF(1, 1, size - 2, size - 2), color);
        painter.end();
        // One failed size discards both, so the host gets the full set or an empty list.
        if (!painted) return {};
        // Non-premultiplied 0xAARRGGBB words, as the tray's protocol carries them.
        const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
        platform::StatusIconPixmap pixmap{size, size, {}};
        pixmap.pixels.reserve(size * size);
        for (int y = 0; y < size; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(plain.constScanLine(y));
            for (int x = 0; x < size; ++x) pixmap.pixels.append(row[x]);
        }
        out.append(std::move(pixmap));
    }
    return out;
}

void TrayController::follow(menubar::MenuBarLabel& label) {
    connect(&label, &menubar::MenuBarLabel::changed, this, [this, &label] { show(label); });
    // `changed` reports later changes only, so the label's present state is pushed once here.
    show(label);
}

void TrayController::show(const menubar::MenuBarLabel& label) {
    if (!host_) return;
    showSymbol(label.symbol());
    host_->setLabel(label.text(), tooltipText(label.accessibilityText()));
}

// Drawn only when the symbol changes: the label changes with every sample.
void TrayController::showSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    host_->setSymbol(symbol, iconPixmaps(symbol));
}

} // namespace kestrova::app
