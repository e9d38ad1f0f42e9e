#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

namespace kestrova::core {
class SystemMonitor;
}
namespace kestrova::alerts {
class AlertCenter;
}

namespace kestrova::menubar {

// The tray item's label: the whole CPU and memory percentages, a gauge symbol that turns into a warning
// triangle while any alert is raised, and the spoken value. It follows the system monitor and the alert
// centre and says it changed only when something it shows did.
class MenuBarLabel : public QObject {
    Q_OBJECT
public:
    MenuBarLabel(core::SystemMonitor* monitor, alerts::AlertCenter* alerts, QObject* parent = nullptr);

    // The figures shown: whole numbers by truncation, a non-finite figure as 0.
    static qint64 wholeFigure(double value);
    static double memoryPercent(quint64 usedBytes, quint64 totalBytes);
    static QString symbolFor(qsizetype activeAlerts);
    static QString textFor(double cpuPercent, double memoryPercent);
    static QString accessibilityTextFor(double cpuPercent, double memoryPercent, qsizetype activeAlerts);

    QString text() const { return text_; }
    QString symbol() const { return symbol_; }
    QString accessibilityText() const { return accessibilityText_; }
    static QString accessibilityLabel() { return QStringLiteral("Kestrova"); }

signals:
    void changed();

private:
    void refresh();

    QPointer<core::SystemMonitor> monitor_;
    QPointer<alerts::AlertCenter> alerts_;
    QString text_, symbol_, accessibilityText_;
};

} // namespace kestrova::menubar
