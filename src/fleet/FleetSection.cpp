/*
 * Backs the Fleet page: it turns the monitor's and the server's state into texts and figures, and
 * carries the user's edits to the settings and the keyring. The getters compute their values on
 * demand, so a change in the monitor, the server or the watched settings only has to be forwarded
 * as a signal for the page to read them again. The token is kept here as typed, marked dirty, and
 * saved through one delayed timer or at once on request. A save that changed the token, a new port
 * and a flipped switch all end in the shared applier.
 */
#include "fleet/FleetSection.h"

#include "core/Formatters.h"
#include "core/UserDefaults.h"
#include "fleet/FleetPairingToken.h"
#include "fleet/FleetTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <limits>

namespace kestrova::fleet {
namespace {

// One function shared by all sections. It starts out empty, and apply() then does nothing.
std::function<void()>& applier() {
    static std::function<void()> apply;
    return apply;
}

const QString broadcastKey = QStringLiteral("fleetBroadcastEnabled");
const QString portKey = QStringLiteral("fleetPort");

// The pooled totals can saturate at the top of the unsigned range, so they are capped at the
// largest signed 64-bit value before formatting.
QString bytes(quint64 value) {
    return core::formatBytes(std::min<quint64>(value, static_cast<quint64>(std::numeric_limits<qint64>::max())));
}

} // namespace

quint16 fleetListenPort(const core::UserDefaults& defaults) {
    // Tested apart from the read, so that a port never stored (0) differs from a stored value that
    // is unusable: 65536 or -1 gives 51842.
    if (!defaults.contains(portKey)) return 0;
    const std::optional<qint64> port = defaults.integerValue(portKey);
    return port && *port >= 0 && *port <= 65535 ? static_cast<quint16>(*port) : 51842;
}

FleetSection::FleetSection(QObject* parent) : QObject(parent) {
    // Single shot, and each start() begins the wait anew, so a run of keystrokes ends in one save.
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(saveDelayMillis);
    connect(&saveTimer_, &QTimer::timeout, this, &FleetSection::save);
    // The other methods dereference the store, so one must be in place before the constructor
    // returns.
    setDefaults(&core::UserDefaults::standard());
}

void FleetSection::setSettingsApplier(std::function<void()> apply) { applier() = std::move(apply); }

void FleetSection::setDefaults(core::UserDefaults* defaults) {
    // Without this, the previous store would go on triggering apply() and refreshes after the
    // swap.
    if (defaults_) defaults_->disconnect(this);
    defaults_ = defaults;
    connect(defaults, &core::UserDefaults::changed, this, [this](const QString& key) {
        // A new port from any source re-applies; the switch re-applies where it is written.
        if (key == portKey) apply();
        if (key == portKey || key == broadcastKey) emit changed();
    });
    emit changed();
}

// Dereferences unconditionally: the store set by setDefaults must still be alive whenever a getter
// or a save runs.
core::UserDefaults& FleetSection::defaults() const { return *defaults_; }

void FleetSection::setMonitor(FleetMonitor* monitor) {
    if (monitor_ == monitor) return;
    if (monitor_) monitor_->disconnect(this);
    monitor_ = monitor;
    if (monitor) {
        // Both signals have the same type, so one loop can connect them. Either can alter a card
        // as well as a figure, hence the two forwards; the server's signal in setBroadcaster feeds
        // changed alone.
        for (auto signal : {&FleetMonitor::membersChanged, &FleetMonitor::stateChanged}) {
            connect(monitor, signal, this, &FleetSection::changed);
            connect(monitor, signal, this, &FleetSection::cardsChanged);
        }
    }
    emit changed();
    emit cardsChanged();
}

void FleetSection::setBroadcaster(FleetBroadcaster* broadcaster) {
    if (broadcaster_ == broadcaster) return;
    if (broadcaster_) broadcaster_->disconnect(this);
    broadcaster_ = broadcaster;
    if (broadcaster) connect(broadcaster, &FleetBroadcaster::stateChanged, this, &FleetSection::changed);
    emit changed();
}

bool FleetSection::broadcastEnabled() const { return defaults().boolValue(broadcastKey).value_or(false); }

void FleetSection::setBroadcastEnabled(bool on) {
    // Writing the value already held stops here, so it does not re-apply the settings.
    if (on == broadcastEnabled()) return;
    defaults().setValue(broadcastKey, on);
    // After the write, so that what the applier reads back is the new value. The store's change
    // handler leaves this key to us.
    apply();
    emit changed();
}

bool FleetSection::broadcasting() const { return broadcaster_ && broadcaster_->isBroadcasting(); }

int FleetSection::fleetPort() const { return fleetListenPort(defaults()); }

QString FleetSection::broadcastHelp() const {
    // While listening, the port it listens on; before, the one it will take.
    const int bound = broadcasting() && broadcaster_ ? broadcaster_->boundPort() : 0;
    // A bound port wins over the setting, which may have changed since or be 0. With nothing bound
    // and the setting at 0, the text says that the system chooses.
    const int port = bound > 0 ? bound : fleetPort();
    // The server listens on every interface, not the local network alone, as the privacy note says.
    return QStringLiteral("Opens a listener on every network interface, on ") +
           (port > 0 ? QStringLiteral("port ") + QString::number(port) : QStringLiteral("a port the system chooses")) +
           QStringLiteral(". Only requests carrying the pairing token are answered.");
}

QString FleetSection::broadcastStatus() const {
    // The port in use: with the setting at 0 the system chose it.
    const int port = broadcaster_ ? broadcaster_->boundPort() : 0;
    return broadcastStatusText(broadcasting(), port,
                               broadcaster_ ? broadcaster_->lastServedAt() : QDateTime(),
                               broadcaster_ ? broadcaster_->rejectedRequests() : 0, token_);
}

QString FleetSection::serverError() const { return broadcaster_ ? broadcaster_->lastError() : QString(); }

QString FleetSection::discoveryError() const {
    return monitor_ ? monitor_->lastError().value_or(QString()) : QString();
}

QString FleetSection::discoveryStatus() const {
    return discoveryStatusText(monitor_ && monitor_->isBrowsing(), token_);
}

// Stale and merely discovered members do not count as live, so cards can be on the page while the
// totals stay hidden.
bool FleetSection::showTotals() const { return monitor_ && !monitor_->liveMembers().isEmpty(); }

QString FleetSection::livePeersValue() const {
    return monitor_ ? QString::number(monitor_->liveMembers().size()) : QStringLiteral("0");
}

// Counts every member, whatever its reachability: two live ones among five give the value "2" over
// "of 5 machines seen".
QString FleetSection::livePeersDetail() const {
    return QStringLiteral("of ") + QString::number(monitor_ ? monitor_->members().size() : 0) +
           QStringLiteral(" machines seen");
}

QString FleetSection::fleetCPUValue() const {
    return QString::asprintf("%.1f%%", monitor_ ? monitor_->averageCPU() : 0.0);
}

QString FleetSection::fleetMemoryValue() const { return bytes(monitor_ ? monitor_->pooledMemoryUsed() : 0); }

QString FleetSection::fleetMemoryDetail() const {
    return QStringLiteral("of ") + bytes(monitor_ ? monitor_->pooledMemoryTotal() : 0) + QStringLiteral(" pooled");
}

// Built afresh on each read, in the monitor's published order.
QVariantList FleetSection::cards() const {
    QVariantList list;
    if (!monitor_) return list;
    for (const FleetMember& member : monitor_->members()) list.append(memberCard(member));
    return list;
}

QString FleetSection::introText() {
    return QStringLiteral("Every computer in the fleet needs the same token. Generate one here, then paste it into "
                          "Kestrova on your other computers.");
}

QString FleetSection::keyringWaitText() {
    return QStringLiteral("Waiting for the keyring to answer. If it asks to be unlocked, unlock it to use the pairing "
                          "token.");
}

QString FleetSection::tokenPlaceholder() const {
    return tokenLoaded_ ? QStringLiteral("Pairing token") : QStringLiteral("Waiting for the keyring…");
}

QString FleetSection::privacyNote() {
    return QStringLiteral(
        "Broadcasting sends derived numbers — CPU, memory, disk, network rates, temperature, battery and a process "
        "count — with this computer's name, model, system and app versions, uptime and an anonymous identifier. No "
        "process names, file paths or file contents ever leave this computer. The listener answers on every network "
        "interface of this computer. Leave it off on computers you don't want visible.\n\n"
        "Fleet traffic is not encrypted. The pairing token and these numbers cross your network as plain text, so "
        "use Fleet only on a network you trust — your home or office — and never on public Wi-Fi.");
}

QString FleetSection::emptyHint() {
    return QStringLiteral("Computers appear here when they advertise a service on your network. For live metrics, "
                          "install Kestrova on them and paste the same pairing token.");
}

void FleetSection::appear() {
    // The load is about to replace the field's text, so a save still waiting on the timer is
    // dropped with it.
    saveTimer_.stop();
    dirty_ = false;
    // A count, not a flag, because loads and saves can overlap; the page shows the wait until the
    // last one is back.
    ++keyringCalls_;
    emit changed();
    // The keyring answers on its own thread (a locked one only once it is unlocked); the page meanwhile
    // says it is waiting and takes no token, since nothing typed before the load could be saved.
    loadFleetPairingTokenLater(defaults(), this, [this](const QString& token) {
        --keyringCalls_;
        token_ = token;
        tokenLoaded_ = true;
        emit changed();
    });
}

// Being the timer's context, a section destroyed before the next turn is not called.
void FleetSection::appearLater() { QTimer::singleShot(0, this, &FleetSection::appear); }

void FleetSection::generate() {
    if (const std::optional<QString> token = makePairingToken()) {
        // Clears an earlier failure first, so an error shown after this belongs to the new
        // attempt.
        if (broadcaster_) broadcaster_->setLastError(QString());
        setToken(*token);
        // A generated token is not typed: it is saved at once.
        submitToken();
    } else if (broadcaster_) {
        broadcaster_->setLastError(QStringLiteral(
            "Could not generate a pairing token — the system random source was unavailable. Try again."));
    }
}

void FleetSection::copy() {
    // With no token the clipboard keeps what the user had on it.
    if (token_.isEmpty()) return;
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(token_);
    }
}

void FleetSection::editToken(const QString& text) {
    // The field can report text that was put there by the token property itself; that is not an
    // edit and must not mark it dirty.
    if (text == token_) return;
    setToken(text);
    // Keystrokes at 0, 300 and 600 ms give one save at about 1350 ms, 750 ms after the last.
    // Before the first load has answered, no timer starts.
    if (tokenLoaded_) saveTimer_.start();
}

void FleetSection::submitToken() {
    // Stopped before saving, or the timer would fire later and save the same text a second time.
    saveTimer_.stop();
    if (tokenLoaded_ && dirty_) save();
}

// Only marks the text as unsaved; the caller decides whether to wait for the timer or save now.
void FleetSection::setToken(const QString& text) {
    token_ = text;
    dirty_ = true;
    emit changed();
}

void FleetSection::save() {
    // Cleared before the call goes out, so text typed while the keyring is busy marks itself dirty
    // again and gets a save of its own.
    dirty_ = false;
    ++keyringCalls_;
    emit changed();
    saveFleetPairingTokenLater(token_, defaults(), this, [this](const PairingTokenSave& result) {
        --keyringCalls_;
        switch (result.outcome) {
        case PairingTokenSave::Outcome::unchanged:
            break;
        // Only a changed token re-applies the settings; saving the same one again does not disturb
        // the server.
        case PairingTokenSave::Outcome::changed:
            apply();
            break;
        case PairingTokenSave::Outcome::failed:
            // The section holds no error of its own: the text goes to the server's error, which
            // serverError() reads back.
            if (broadcaster_)
                broadcaster_->setLastError(QStringLiteral("Could not save the pairing token to the keyring: ") +
                                           result.error);
            break;
        }
        emit changed();
    });
}

void FleetSection::apply() {
    if (applier()) applier()();
}

} // namespace kestrova::fleet
