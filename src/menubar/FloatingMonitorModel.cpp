/*
 * Gathers the readings of the attached services into one FloatingMonitorInputs, runs them through
 * the figure functions and keeps the results as variant lists for QML. A service signal leads to
 * rebuild(), which recomputes everything but announces only the lists that differ. Settings take
 * another route: a setter writes to the defaults store, and the store's changed signal comes back
 * through settingChanged(), which notifies the view and calls the matching panel hook. The model
 * therefore reaches the panel through FloatingPanelHooks, not directly.
 */
#include "menubar/FloatingMonitorModel.h"

#include "aiusage/TokenLedger.h"
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "disks/DriveMonitor.h"
#include "hardware/PowerMonitor.h"
#include "menubar/FloatingPanelHooks.h"
#include "menubar/FloatingPanelSettings.h"
#include "menubar/PopoverStatRows.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"

namespace kestrova::menubar {
namespace {

// The setters and settingChanged() share these keys. A new setting must also be added to the guard
// in settingChanged(), or its changes go unnoticed.
const QString alwaysOnTopKey = QStringLiteral("floatingAlwaysOnTop");
const QString showProcessesKey = QStringLiteral("floatingShowProcesses");
const QString pageKey = QStringLiteral("floatingPage");
const QString groundKey = QStringLiteral("floatingGroundOpacity");

// Boxes the numbers as QVariant so that QML can read the list and rebuild() can compare it as part
// of the tile.
QVariantList historyList(const QList<double>& values) {
    QVariantList out;
    out.reserve(values.size());
    for (double v : values) out.append(v);
    return out;
}

// The map keys are the names the view reads. hasGauge tells a missing fraction from a real 0,
// since both arrive as 0 under "fraction". A missing redline or ceiling becomes an invalid
// QVariant, which QML sees as undefined, and a missing badge becomes an empty string.
QVariantMap tileMap(const MicroTileValues& tile) {
    return {{QStringLiteral("icon"), tile.icon},
            {QStringLiteral("tint"), QVariant::fromValue(tile.tint)},
            {QStringLiteral("title"), tile.title},
            {QStringLiteral("value"), tile.value},
            {QStringLiteral("hasGauge"), tile.fraction.has_value()},
            {QStringLiteral("fraction"), tile.fraction.value_or(0)},
            {QStringLiteral("redline"), tile.redline ? QVariant(*tile.redline) : QVariant()},
            {QStringLiteral("history"), historyList(tile.history)},
            {QStringLiteral("historyCeiling"), tile.historyCeiling ? QVariant(*tile.historyCeiling) : QVariant()},
            {QStringLiteral("badge"), tile.badge.value_or(QString())},
            {QStringLiteral("spokenValue"), microTileSpokenValue(tile.value, tile.badge)}};
}

} // namespace

FloatingMonitorModel::FloatingMonitorModel(QObject* parent) : FloatingMonitorModel(core::UserDefaults::standard(), parent) {}

// The store is held by reference and must outlive the model. The first rebuild() runs with no
// service attached, so the six fixed tiles exist at zero before any property is set.
FloatingMonitorModel::FloatingMonitorModel(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    connect(&defaults_, &core::UserDefaults::changed, this, &FloatingMonitorModel::settingChanged);
    rebuild();
}

// Defined in this source file, so it can be instantiated only from here; the setters below are its
// callers.
template <typename Service, typename... Signals>
void FloatingMonitorModel::attach(QPointer<Service>& slot, Service* service, Signals... changes) {
    // Setting the same service again must not connect twice, or one signal would rebuild twice.
    if (slot == service) return;
    // Cuts all connections from the old service to this model; otherwise it would go on triggering
    // rebuilds after being replaced. A service already destroyed has emptied the slot, and Qt has
    // dropped its connections.
    if (slot) disconnect(slot, nullptr, this, nullptr);
    slot = service;
    // The fold makes one connection per signal passed in. Arguments the signals carry are dropped,
    // because rebuild() reads the services itself.
    if (service) (connect(service, changes, this, &FloatingMonitorModel::rebuild), ...);
    // Emitted after the slot is set, so a handler that reads the property gets the new service.
    emit inputsChanged();
    rebuild();
}

// Four signals, because rebuild() uses the snapshot, the histories, the busiest list and the
// loading flag; leaving one out would let that part go stale.
void FloatingMonitorModel::setMonitor(core::SystemMonitor* monitor) {
    attach(monitor_, monitor, &core::SystemMonitor::snapshotChanged, &core::SystemMonitor::historiesChanged,
           &core::SystemMonitor::busiestChanged, &core::SystemMonitor::isLoadingChanged);
}

void FloatingMonitorModel::setNetwork(network::NetworkMonitor* network) {
    attach(network_, network, &network::NetworkMonitor::sampleChanged);
}

void FloatingMonitorModel::setPackets(network::PacketMonitor* packets) {
    attach(packets_, packets, &network::PacketMonitor::sampleChanged);
}

void FloatingMonitorModel::setPower(hardware::PowerMonitor* power) {
    attach(power_, power, &hardware::PowerMonitor::sampleChanged);
}

void FloatingMonitorModel::setLedger(aiusage::TokenLedger* ledger) {
    attach(ledger_, ledger, &aiusage::TokenLedger::rollupsChanged);
}

void FloatingMonitorModel::setDrives(disks::DriveMonitor* drives) {
    attach(drives_, drives, &disks::DriveMonitor::drivesChanged);
}

// An absent or destroyed service leaves the struct's defaults: zero rates, empty lists and empty
// optionals. The fixed tiles then show zeros, while the GPU, Battery and AI Today tiles disappear.
FloatingMonitorInputs FloatingMonitorModel::inputs() const {
    FloatingMonitorInputs in;
    if (const core::SystemMonitor* m = monitor_) {
        in.snapshot = m->snapshot();
        in.cpuHistory = m->cpuHistory();
        in.memoryHistory = m->memoryHistory();
        in.busiest = m->busiest();
    }
    if (const network::NetworkMonitor* n = network_) {
        in.rateIn = n->totalRateIn();
        in.rateOut = n->totalRateOut();
        in.rateInHistory = n->rateInHistory();
        in.rateOutHistory = n->rateOutHistory();
    }
    if (const network::PacketMonitor* p = packets_) {
        in.packetsIn = p->totals().packetsInPerSecond;
        in.packetsOut = p->totals().packetsOutPerSecond;
        in.packetsInHistory = p->packetsInHistory();
    }
    if (const hardware::PowerMonitor* w = power_) {
        in.gpuUsage = w->gpuUsage();
        in.gpuHistory = w->gpuHistory();
        in.battery = w->battery();
    }
    if (const aiusage::TokenLedger* l = ledger_) {
        in.todayTokens = l->todayTokens();
        in.todayCost = l->todayCost();
        in.recentTurns = l->recentTurns();
    }
    if (const disks::DriveMonitor* d = drives_) in.drives = d->drives();
    // Comes from the settings, not from a service, which is why a change of this key needs its own
    // rebuild.
    in.showProcesses = showProcesses();
    return in;
}

// Runs on any service signal, whichever service sent it, so unchanged parts are the normal case.
// The comparisons below spare the view from recreating its delegates for them.
void FloatingMonitorModel::rebuild() {
    const FloatingMonitorInputs in = inputs();

    QVariantList tiles;
    for (const MicroTileValues& tile : floatingTiles(in)) tiles.append(tileMap(tile));
    if (tiles != tiles_) {
        // The member is replaced before the signal, since handlers read the new list through the
        // getter. The two lists below follow the same order.
        tiles_ = tiles;
        emit tilesChanged();
    }

    QVariantList drives;
    for (const disks::Drive& drive : externalDrives(in.drives))
        drives.append(QVariantMap{{QStringLiteral("key"), drive.bsdName},
                                  {QStringLiteral("name"), drive.displayName()},
                                  {QStringLiteral("symbol"), driveSymbol(drive)},
                                  {QStringLiteral("volumeLine"), volumeLine(drive)},
                                  {QStringLiteral("readText"), QStringLiteral("↓ ") + core::formatByteRate(drive.rates.readBytesPerSecond)},
                                  {QStringLiteral("writeText"), QStringLiteral("↑ ") + core::formatByteRate(drive.rates.writeBytesPerSecond)}});
    if (drives != drives_rows_) {
        drives_rows_ = drives;
        emit drivesRowsChanged();
    }

    // Switching the process list off makes shownBusiest() return nothing, so the rows are cleared
    // here rather than hidden in the view.
    QVariantList busiest;
    for (const core::ProcessSample& p : shownBusiest(in))
        busiest.append(QVariantMap{{QStringLiteral("key"), p.id},
                                   {QStringLiteral("name"), p.name},
                                   {QStringLiteral("bundleURL"), p.bundleUrlOrEmpty()},
                                   {QStringLiteral("cpuText"), percentText(p.cpu)}});
    if (busiest != busiest_rows_) {
        busiest_rows_ = busiest;
        emit busiestChanged();
    }
    // The four header readings share one signal, so they are joined into one string to detect a
    // change. A load that moves without altering text, verdict or tint sends nothing; going from
    // 84 to 86 changes verdict and tint and does. The separators keep the string non-empty, so the
    // first rebuild always differs from the initial empty value.
    const QString readings = verdict() + QLatin1Char('|') + cpuText() + QLatin1Char('|') + QString::number(static_cast<int>(readoutTintLevel())) +
                             (isLoading() ? QStringLiteral("|loading") : QString());
    if (readings != lastReadings_) {
        lastReadings_ = readings;
        emit readingsChanged();
    }
}

bool FloatingMonitorModel::alwaysOnTop() const { return readFloatingAlwaysOnTop(defaults_); }
void FloatingMonitorModel::setAlwaysOnTop(bool on) {
    // Writes also when the value equals the default but the key was never stored, so an explicit
    // choice is kept. No signal is sent here: settingChanged() sends it once the store reports the
    // change.
    if (alwaysOnTop() != on || !defaults_.contains(alwaysOnTopKey)) defaults_.setValue(alwaysOnTopKey, on);
}

// The list is on until the user has stored a choice.
bool FloatingMonitorModel::showProcesses() const { return defaults_.boolValue(showProcessesKey).value_or(true); }
void FloatingMonitorModel::setShowProcesses(bool on) {
    if (showProcesses() != on || !defaults_.contains(showProcessesKey)) defaults_.setValue(showProcessesKey, on);
}

// Returns the stored text as it is; turning it into a page is left to floatingPageFromRaw().
QString FloatingMonitorModel::pageRaw() const {
    return defaults_.stringValue(pageKey).value_or(QStringLiteral("monitor"));
}
void FloatingMonitorModel::setPageRaw(const QString& raw) {
    if (pageRaw() != raw || !defaults_.contains(pageKey)) defaults_.setValue(pageKey, raw);
}

double FloatingMonitorModel::groundOpacity() const { return readFloatingGroundOpacity(defaults_); }
void FloatingMonitorModel::setGroundOpacity(double opacity) {
    const double clamped = clampFloatingGroundOpacity(opacity);
    // Compares with the stored number, not with groundOpacity(), which is already clamped. A
    // stored 0.2 reads as 0.35, yet setting 0.35 still replaces it.
    if (defaults_.doubleValue(groundKey) != clamped) defaults_.setValue(groundKey, clamped);
}

// This flag is not kept in the store, so no changed signal will follow and the setter has to
// notify the view itself.
void FloatingMonitorModel::setReduceTransparency(bool on) {
    if (reduceTransparency_ == on) return;
    reduceTransparency_ = on;
    emit settingsChanged();
}

bool FloatingMonitorModel::isBenchmarkPage() const {
    return floatingPageFromRaw(pageRaw()) == FloatingPage::benchmark;
}

QString FloatingMonitorModel::title() const {
    return isBenchmarkPage() ? QStringLiteral("Benchmark") : QStringLiteral("Kestrova");
}

// Reduced transparency overrides the opacity without touching the setting. With 0.6 stored the
// ground is drawn at 1.0, while the slider text still describes 0.6, and the choice returns when
// the flag is cleared.
double FloatingMonitorModel::effectiveGroundOpacity() const { return reduceTransparency_ ? 1.0 : groundOpacity(); }
QString FloatingMonitorModel::effectiveOpacityText() const { return floatingOpacityPercentText(effectiveGroundOpacity()); }
QString FloatingMonitorModel::sliderOpacityText() const { return floatingOpacityPercentText(groundOpacity()); }

QVariantList FloatingMonitorModel::pages() {
    QVariantList out;
    for (FloatingPage page : floatingPages)
        out.append(QVariantMap{{QStringLiteral("raw"), floatingPageRaw(page)},
                               {QStringLiteral("title"), floatingPageTitle(page)},
                               {QStringLiteral("symbol"), floatingPageSymbol(page)}});
    return out;
}

// Without a monitor the load counts as 0, which gives the resting verdict.
QString FloatingMonitorModel::verdict() const {
    const core::SystemMonitor* m = monitor_;
    return floatingVerdict(m ? m->snapshot().totalCPU : 0);
}

QString FloatingMonitorModel::cpuText() const {
    const core::SystemMonitor* m = monitor_;
    return percentText(m ? m->snapshot().totalCPU : 0);
}

// The load is passed on uncleaned, unlike in the CPU tile, so that readoutTint() can see a NaN and
// answer red.
core::Tint FloatingMonitorModel::readoutTintLevel() const {
    const core::SystemMonitor* m = monitor_;
    return readoutTint(m ? m->snapshot().totalCPU : 0);
}

bool FloatingMonitorModel::isLoading() const {
    const core::SystemMonitor* m = monitor_;
    return m && m->isLoading();
}

// An unset hook makes this a no-op, so the model also works where no panel has been set up.
void FloatingMonitorModel::close() const {
    if (const auto& hook = FloatingPanelHooks::shared().hideFloating) hook();
}

void FloatingMonitorModel::openDashboard() const {
    if (const auto& hook = FloatingPanelHooks::shared().showMain) hook();
}

void FloatingMonitorModel::componentComplete() { applyDemand(); }

// True asks for live samples and false withdraws the request, as on the benchmark page. Called on
// completion and after a page change.
void FloatingMonitorModel::applyDemand() const {
    if (const auto& hook = FloatingPanelHooks::shared().setDemand) hook(!isBenchmarkPage());
}

void FloatingMonitorModel::settingChanged(const QString& key) {
    // The store reports other keys too; without this guard any of them would make the view re-read
    // its settings.
    if (key != alwaysOnTopKey && key != showProcessesKey && key != pageKey && key != groundKey) return;
    // One signal serves all settings properties, so the view re-reads them together. It goes out
    // before the panel hook runs.
    emit settingsChanged();
    const FloatingPanelHooks& hooks = FloatingPanelHooks::shared();
    if (key == pageKey) {
        applyDemand();
    } else if (key == alwaysOnTopKey) {
        if (hooks.applyFloatingLevel) hooks.applyFloatingLevel();
    } else if (key == groundKey) {
        if (hooks.applyFloatingGround) hooks.applyFloatingGround();
    } else if (key == showProcessesKey) {
        // The stored rows depend on this switch, and no service signal is due that would refresh
        // them.
        rebuild();
    }
}

} // namespace kestrova::menubar
