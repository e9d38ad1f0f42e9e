/*
 * Declares the object through which QML sees the floating monitor. Its properties fall into groups
 * that share a change signal: services, settings, header readings and the three row lists.
 * Settings getters read the store on demand, whereas the row lists are cached copies that
 * rebuild() replaces. QML creates the model with the one-argument constructor, assigns the
 * services and flags as properties, then calls componentComplete(), the first point at which the
 * demand for samples is stated.
 */
#pragma once

#include "aiusage/TokenLedger.h"
#include "core/SystemMonitor.h"
#include "disks/DriveMonitor.h"
#include "hardware/PowerMonitor.h"
#include "menubar/FloatingMonitorFigures.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::core {
// A forward declaration is enough, because the header holds the store by reference and calls
// nothing on it.
class UserDefaults;
}

namespace kestrova::menubar {

// The floating monitor's view-model: its four settings (written straight to the defaults store), the
// header's texts, and the monitor page's tiles, external drives and busiest rows rebuilt from the six
// services whenever one of them publishes.
class FloatingMonitorModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor WRITE setMonitor NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::network::NetworkMonitor* network READ network WRITE setNetwork NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::network::PacketMonitor* packets READ packets WRITE setPackets NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::hardware::PowerMonitor* power READ power WRITE setPower NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::aiusage::TokenLedger* ledger READ ledger WRITE setLedger NOTIFY inputsChanged)
    Q_PROPERTY(kestrova::disks::DriveMonitor* drives READ drives WRITE setDrives NOTIFY inputsChanged)

    Q_PROPERTY(bool alwaysOnTop READ alwaysOnTop WRITE setAlwaysOnTop NOTIFY settingsChanged)
    Q_PROPERTY(bool showProcesses READ showProcesses WRITE setShowProcesses NOTIFY settingsChanged)
    Q_PROPERTY(QString pageRaw READ pageRaw WRITE setPageRaw NOTIFY settingsChanged)
    Q_PROPERTY(double groundOpacity READ groundOpacity WRITE setGroundOpacity NOTIFY settingsChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY settingsChanged)
    Q_PROPERTY(bool isBenchmarkPage READ isBenchmarkPage NOTIFY settingsChanged)
    Q_PROPERTY(QString title READ title NOTIFY settingsChanged)
    Q_PROPERTY(double effectiveGroundOpacity READ effectiveGroundOpacity NOTIFY settingsChanged)
    Q_PROPERTY(QString effectiveOpacityText READ effectiveOpacityText NOTIFY settingsChanged)
    Q_PROPERTY(QString sliderOpacityText READ sliderOpacityText NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)

    Q_PROPERTY(QString verdict READ verdict NOTIFY readingsChanged)
    Q_PROPERTY(QString cpuText READ cpuText NOTIFY readingsChanged)
    Q_PROPERTY(kestrova::core::tint::Tint readoutTint READ readoutTintLevel NOTIFY readingsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY readingsChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(QVariantList externalDrives READ externalDriveRows NOTIFY drivesRowsChanged)
    Q_PROPERTY(QVariantList busiest READ busiestRows NOTIFY busiestChanged)

public:
    // The form QML uses; it binds the model to the standard store.
    explicit FloatingMonitorModel(QObject* parent = nullptr);
    // Takes any store, for example a separate one in a test. The store must outlive the model.
    FloatingMonitorModel(core::UserDefaults& defaults, QObject* parent);

    // These getters return null when no service was set or when it has since been destroyed.
    core::SystemMonitor* monitor() const { return monitor_; }
    network::NetworkMonitor* network() const { return network_; }
    network::PacketMonitor* packets() const { return packets_; }
    hardware::PowerMonitor* power() const { return power_; }
    aiusage::TokenLedger* ledger() const { return ledger_; }
    disks::DriveMonitor* drives() const { return drives_; }
    // The setters accept null, which detaches the current service. The model takes no ownership.
    void setMonitor(core::SystemMonitor* monitor);
    void setNetwork(network::NetworkMonitor* network);
    void setPackets(network::PacketMonitor* packets);
    void setPower(hardware::PowerMonitor* power);
    void setLedger(aiusage::TokenLedger* ledger);
    void setDrives(disks::DriveMonitor* drives);

    bool alwaysOnTop() const;
    void setAlwaysOnTop(bool on);
    bool showProcesses() const;
    void setShowProcesses(bool on);
    // The page as stored text, which need not name a known page; isBenchmarkPage() gives the
    // interpreted answer.
    QString pageRaw() const;
    void setPageRaw(const QString& raw);
    double groundOpacity() const;
    // The slider's write: clamped like every read, so nothing outside 0.35 … 1 is stored.
    void setGroundOpacity(double opacity);
    bool reduceTransparency() const { return reduceTransparency_; }
    // Fed in from outside and forgotten with the model, unlike the four stored settings.
    void setReduceTransparency(bool on);
    bool isBenchmarkPage() const;
    QString title() const;
    // The opacity to draw with, 1 while transparency is reduced; groundOpacity() remains the
    // user's choice.
    double effectiveGroundOpacity() const;
    QString effectiveOpacityText() const;
    QString sliderOpacityText() const;
    static QVariantList pages();

    QString verdict() const;
    QString cpuText() const;
    // Exposed to QML as readoutTint. A member of that name would hide the free function
    // readoutTint(double) that the getter calls.
    core::Tint readoutTintLevel() const;
    bool isLoading() const;
    QVariantList tiles() const { return tiles_; }
    // Published to QML as externalDrives; drives() returns the service instead.
    QVariantList externalDriveRows() const { return drives_rows_; }
    QVariantList busiestRows() const { return busiest_rows_; }

    // A fresh snapshot of all services and the process switch, computed on each call and not
    // cached.
    FloatingMonitorInputs inputs() const;

    Q_INVOKABLE void close() const;
    Q_INVOKABLE void openDashboard() const;
    // A width of 259 gives one column, 260 gives two. These four wrappers let QML call the free
    // layout functions, which it cannot reach itself.
    Q_INVOKABLE static int columnCount(double width) { return floatingColumnCount(width); }
    // Strictly above the limit: 300 hides the list, 301 allows it.
    Q_INVOKABLE static bool busiestMayShow(double height) { return floatingBusiestMayShow(height); }
    // The limit is included here: 470 already shows the texts.
    Q_INVOKABLE static bool footerShowsTexts(double width) { return floatingFooterShowsTexts(width); }
    Q_INVOKABLE static bool benchmarkCompact(double width) { return floatingBenchmarkCompact(width); }

    // Required by QQmlParserStatus; nothing has to happen before the properties are set.
    void classBegin() override {}
    // The view appeared: claim or withdraw the panel's demand for the current page.
    void componentComplete() override;

signals:
    void inputsChanged();
    void settingsChanged();
    // Covers verdict, CPU text, tint and loading flag together.
    void readingsChanged();
    void tilesChanged();
    void drivesRowsChanged();
    void busiestChanged();

private:
    // Follows `service` in `slot` through the given change signals, each of which rebuilds the page.
    template <typename Service, typename... Signals>
    void attach(QPointer<Service>& slot, Service* service, Signals... changes);
    void settingChanged(const QString& key);
    // Must follow any change to what inputs() reads, or the cached lists below stay old.
    void rebuild();
    void applyDemand() const;

    core::UserDefaults& defaults_;
    // QPointer turns null when a service is destroyed elsewhere, so the null tests in the getters
    // hold.
    QPointer<core::SystemMonitor> monitor_;
    QPointer<network::NetworkMonitor> network_;
    QPointer<network::PacketMonitor> packets_;
    QPointer<hardware::PowerMonitor> power_;
    QPointer<aiusage::TokenLedger> ledger_;
    QPointer<disks::DriveMonitor> drives_;
    bool reduceTransparency_ = false;
    // What the view last received; rebuild() compares against these before it signals.
    QVariantList tiles_;
    QVariantList drives_rows_;
    QVariantList busiest_rows_;
    // The header readings joined into one string, kept purely to detect a change.
    QString lastReadings_;
};

} // namespace kestrova::menubar
