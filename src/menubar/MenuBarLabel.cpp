/*
 * Builds the tray item's text, symbol and spoken value from the monitor's snapshot and the number
 * of active alerts. A signal from either service leads to refresh(), which works out all three
 * strings through the static helpers, compares them with the stored ones and emits changed() only
 * on a difference. Either service may be null or destroyed later; its figures then read 0.
 */
#include "menubar/MenuBarLabel.h"

#include "alerts/AlertCenter.h"
#include "core/SystemMonitor.h"

#include <cmath>
#include <limits>

namespace kestrova::menubar {

MenuBarLabel::MenuBarLabel(core::SystemMonitor* monitor, alerts::AlertCenter* alerts, QObject* parent)
    : QObject(parent), monitor_(monitor), alerts_(alerts) {
    if (monitor_) connect(monitor_, &core::SystemMonitor::snapshotChanged, this, &MenuBarLabel::refresh);
    if (alerts_) connect(alerts_, &alerts::AlertCenter::activeChanged, this, &MenuBarLabel::refresh);
    // Fills the strings before the constructor returns, so a reader never finds them empty; nobody
    // can be connected to changed() yet.
    refresh();
}

qint64 MenuBarLabel::wholeFigure(double value) {
    // Converting a value outside the integer range is undefined, so such a figure reads 0 like a
    // non-finite one.
    constexpr double limit = 9.2e18;
    // The limit sits just below qint64's maximum of about 9.223e18, so a value that passes fits
    // after truncation.
    if (!std::isfinite(value) || value >= limit || value <= -limit) return 0;
    return static_cast<qint64>(value); // toward zero: 99.9 shows 99
}

double MenuBarLabel::memoryPercent(quint64 usedBytes, quint64 totalBytes) {
    if (totalBytes == 0) return 0;
    return double(usedBytes) / double(totalBytes) * 100.0;
}

QString MenuBarLabel::symbolFor(qsizetype activeAlerts) {
    return activeAlerts > 0 ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("gauge");
}

QString MenuBarLabel::textFor(double cpuPercent, double memoryPercent) {
    return QStringLiteral("%1% \u00B7 %2%").arg(wholeFigure(cpuPercent)).arg(wholeFigure(memoryPercent));
}

QString MenuBarLabel::accessibilityTextFor(double cpuPercent, double memoryPercent, qsizetype activeAlerts) {
    QString text = QStringLiteral("CPU %1%, memory %2%").arg(wholeFigure(cpuPercent)).arg(wholeFigure(memoryPercent));
    if (activeAlerts != 0)
        text.prepend(QStringLiteral("%1 alert%2, ").arg(activeAlerts).arg(activeAlerts == 1 ? "" : "s"));
    return text;
}

void MenuBarLabel::refresh() {
    double cpu = 0, memory = 0;
    if (monitor_) {
        const auto& snapshot = monitor_->snapshot();
        cpu = snapshot.totalCPU;
        memory = memoryPercent(snapshot.usedMemoryBytes, snapshot.totalMemoryBytes);
    }
    const qsizetype alerts = alerts_ ? alerts_->active().size() : 0;
    const QString text = textFor(cpu, memory);
    const QString symbol = symbolFor(alerts);
    const QString spoken = accessibilityTextFor(cpu, memory, alerts);
    // The comparison uses the truncated figures: CPU going from 41.2 to 41.9 announces nothing.
    // The spoken text must be compared as well, since a second alert changes only its count, not
    // the symbol.
    if (text == text_ && symbol == symbol_ && spoken == accessibilityText_) return;
    text_ = text;
    symbol_ = symbol;
    accessibilityText_ = spoken;
    emit changed();
}

} // namespace kestrova::menubar
