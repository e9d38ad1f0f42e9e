/*
 * Turns successive kernel counter reads into per-interface rates, capped histories and
 * machine-wide sums. Each timer tick runs sample(), which reads the counters, refreshes the
 * throttled name and speed tables, compares each record with the reading stored under its name,
 * then publishes sorted results and emits sampleChanged. A rate needs two readings of the same
 * interface. An empty read records an error and leaves the last good results standing. Interfaces
 * of excluded kinds are still listed but stay out of the sums.
 */
#include "network/PacketMonitor.h"

#include "core/LifecycleLog.h"
#include "platform/Clock.h"
#include "platform/LinkStats.h"
#include "platform/Port.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace kestrova::network {
using core::lifecycle;
namespace {

// Stops at the largest quint64 instead of wrapping. The test subtracts because a + b could itself
// wrap: with b = 5, an a above max - 5 yields max.
quint64 addSaturating(quint64 a, quint64 b) {
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// A counter below its earlier value gives 0, since the unsigned subtraction would wrap to a huge
// number; so does a clock that stood still or went back. From 1000 to 1500 over 2 seconds gives
// 250.
double rate(quint64 current, quint64 previous, double elapsed) {
    if (current < previous || elapsed <= 0) return 0;
    return static_cast<double>(current - previous) / elapsed;
}

// Drops from the front, so the list stays oldest first: the 61st append removes the first value.
void appendCapped(QList<double>& list, double value) {
    list.append(value);
    while (list.size() > PacketMonitor::historyLimit) list.removeFirst();
}

} // namespace

PacketMonitor::PacketMonitor(QObject* parent) : QObject(parent) {
    // Coarse ticks may drift by a few percent, which the rates tolerate because sample() divides
    // by measured time, not by the nominal interval.
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { sample(); });
    qCDebug(lifecycle).noquote() << "PacketMonitor constructed";
}

void PacketMonitor::start(double seconds) {
    timer_.stop();
    // Ask the configuration early, so names and speeds are known by the time the throttle allows a read.
    platform::port<platform::LinkDevices>().refresh();
    // Sampling before the timer starts gives listeners data at once rather than after a full
    // interval.
    sample();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "PacketMonitor start" << seconds;
}

// Keeps the stored readings, so the first sample after a restart averages over the whole pause:
// 600 packets across 60 seconds show as 10 per second.
void PacketMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "PacketMonitor stop";
}

InterfaceKind PacketMonitor::kindOf(const InterfaceCounters& counters) {
    return counters.kindHint.value_or(interface_kind::forBSDName(counters.name));
}

// Kinds left out of the totals. A packet in a tunnel or bridge can also cross an underlying link,
// and adding both would count it twice.
bool PacketMonitor::isExcludedKind(InterfaceKind kind) {
    return kind == InterfaceKind::bridge || kind == InterfaceKind::loopback || kind == InterfaceKind::vpn ||
           kind == InterfaceKind::internalBus;
}

QString PacketMonitor::fallbackDisplayName(const QString& name, InterfaceKind kind) {
    switch (kind) {
    case InterfaceKind::loopback: return QStringLiteral("Loopback");
    case InterfaceKind::vpn: return QStringLiteral("VPN tunnel (") + name + QLatin1Char(')');
    case InterfaceKind::awdl: return QStringLiteral("AirDrop");
    case InterfaceKind::hotspot: return QStringLiteral("Personal Hotspot");
    case InterfaceKind::internalBus: return QStringLiteral("Internal link (") + name + QLatin1Char(')');
    default: return name;
    }
}

// Busiest first by combined packet rate, then interfaces with a non-zero packet counter, then by
// name, so idle rows keep a steady order.
bool PacketMonitor::interfaceOrder(const NetworkInterfaceSample& a, const NetworkInterfaceSample& b) {
    const double ra = a.packetsInPerSecond + a.packetsOutPerSecond;
    const double rb = b.packetsInPerSecond + b.packetsOutPerSecond;
    if (ra != rb) return ra > rb;
    const bool ta = a.packetsIn != 0 || a.packetsOut != 0;
    const bool tb = b.packetsIn != 0 || b.packetsOut != 0;
    if (ta != tb) return ta;
    return a.name < b.name;
}

QHash<QString, QString> PacketMonitor::systemDisplayNames() {
    auto& devices = platform::port<platform::LinkDevices>();
    QHash<QString, QString> table;
    for (const auto& [name, device] : devices.devices())
        if (!name.empty() && !device.displayName.empty())
            table.insert(QString::fromStdString(name), QString::fromStdString(device.displayName));
    // The reply lands in the cache for the next lookup; this one never waits for the bus.
    devices.refresh();
    return table;
}

// Relearning a name moves it to the back, so nameOrder_ holds each key of displayNames_ once, with
// the first candidate for removal in front.
void PacketMonitor::rememberName(const QString& name, const QString& displayName) {
    displayNames_.insert(name, displayName);
    nameOrder_.erase(std::remove(nameOrder_.begin(), nameOrder_.end(), name), nameOrder_.end());
    nameOrder_.push_back(name);
}

// Present interfaces are never removed and do not use up the allowance: with 3 named ones present,
// removal begins above 259 entries. Counting over a set keeps a repeated record from raising that
// bound.
void PacketMonitor::pruneNames(const QList<InterfaceCounters>& present) {
    QSet<QString> here;
    for (const auto& c : present) here.insert(c.name);
    const qsizetype presentNamed = std::count_if(here.begin(), here.end(), [&](const QString& n) {
        return displayNames_.contains(n);
    });
    auto it = nameOrder_.begin();
    while (displayNames_.size() > presentNamed + recentNameLimit && it != nameOrder_.end()) {
        if (here.contains(*it)) {
            ++it;
            continue;
        }
        displayNames_.remove(*it);
        it = nameOrder_.erase(it);
    }
}

void PacketMonitor::refreshDisplayNames(const QList<InterfaceCounters>& list, const QDateTime& now) {
    // Loopback cannot trigger a lookup by itself: it has a fixed fallback name, and a system that
    // never names it would otherwise be asked again and again.
    const bool wanted = displayNames_.isEmpty() || std::any_of(list.begin(), list.end(), [&](const InterfaceCounters& c) {
                            // The kernel's hint, so Linux's "lo" counts as the loopback it is.
                            return kindOf(c) != InterfaceKind::loopback &&
                                   !displayNames_.contains(c.name);
                        });
    if (!wanted) return;
    if (lastNameLookup_ && lastNameLookup_->msecsTo(now) < static_cast<qint64>(nameLookupSeconds * 1000)) return;
    // Stamped before the result is known, so a lookup that learns nothing also waits out the 30
    // seconds.
    lastNameLookup_ = now;
    const auto fresh = systemDisplayNames();
    for (auto it = fresh.begin(); it != fresh.end(); ++it) rememberName(it.key(), it.value());
    pruneNames(list);
}

void PacketMonitor::refreshLinkSpeeds(const QDateTime& now) {
    if (lastSpeedLookup_ && lastSpeedLookup_->msecsTo(now) < static_cast<qint64>(nameLookupSeconds * 1000)) return;
    lastSpeedLookup_ = now;
    // Rebuilt from scratch, so a device that no longer reports a speed falls back to the record's
    // own linkSpeed in sample().
    linkSpeeds_.clear();
    for (const auto& [name, device] : platform::port<platform::LinkDevices>().devices())
        if (device.speedBitsPerSecond) linkSpeeds_.insert(QString::fromStdString(name), device.speedBitsPerSecond);
}

void PacketMonitor::sample() {
    const QDateTime now = platform::port<platform::Clock>().now();
    const QList<InterfaceCounters> list = InterfaceCounters::readAll();
    // The stored readings are left alone here, so the next good read divides by the full gap:
    // about 2 seconds for 1 second ticks with one empty read between.
    if (list.isEmpty()) {
        lastError_ = emptyReadError;
        emit sampleChanged();
        return;
    }
    lastError_.reset();
    refreshDisplayNames(list, now);
    refreshLinkSpeeds(now);

    PacketTotals sums = PacketTotals::zero;
    QList<NetworkInterfaceSample> output;
    QStringList excluded;
    for (const auto& c : list) {
        const InterfaceKind kind = kindOf(c);
        NetworkInterfaceSample s;
        if (const auto prev = previous_.constFind(c.name); prev != previous_.constEnd()) {
            const double elapsed = static_cast<double>(prev->date.msecsTo(now)) / 1000.0;
            const auto& p = prev->counters;
            s.packetsInPerSecond = rate(c.packetsIn, p.packetsIn, elapsed);
            s.packetsOutPerSecond = rate(c.packetsOut, p.packetsOut, elapsed);
            s.bytesInPerSecond = rate(c.bytesIn, p.bytesIn, elapsed);
            s.bytesOutPerSecond = rate(c.bytesOut, p.bytesOut, elapsed);
            s.errorsPerSecond = rate(addSaturating(c.errorsIn, c.errorsOut), addSaturating(p.errorsIn, p.errorsOut), elapsed);
            s.dropsPerSecond = rate(c.drops, p.drops, elapsed);
        }
        // Must follow the rates above, because it replaces the reading that prev points at.
        previous_.insert(c.name, Previous{c, now});
        History& h = history_[c.name];
        appendCapped(h.input, s.packetsInPerSecond);
        appendCapped(h.output, s.packetsOutPerSecond);

        s.name = c.name;
        s.displayName = displayNames_.contains(c.name) ? displayNames_.value(c.name) : fallbackDisplayName(c.name, kind);
        s.kind = kind;
        s.mtu = c.mtu;
        s.linkSpeedBitsPerSecond = linkSpeeds_.value(c.name, c.linkSpeed);
        s.addresses = c.addresses;
        s.packetsIn = c.packetsIn;
        s.packetsOut = c.packetsOut;
        s.bytesIn = c.bytesIn;
        s.bytesOut = c.bytesOut;
        s.errorsIn = c.errorsIn;
        s.errorsOut = c.errorsOut;
        s.drops = c.drops;
        s.multicastIn = c.multicastIn;
        s.multicastOut = c.multicastOut;
        s.collisions = c.collisions;
        s.packetsInHistory = h.input;
        s.packetsOutHistory = h.output;

        if (isExcludedKind(kind)) {
            // An idle excluded interface is not named, as its absence takes no packets from the
            // sums.
            if (addSaturating(c.packetsIn, c.packetsOut) > 0) excluded.append(c.name);
        } else {
            sums.packetsIn = addSaturating(sums.packetsIn, c.packetsIn);
            sums.packetsOut = addSaturating(sums.packetsOut, c.packetsOut);
            sums.bytesIn = addSaturating(sums.bytesIn, c.bytesIn);
            sums.bytesOut = addSaturating(sums.bytesOut, c.bytesOut);
            sums.errorsIn = addSaturating(sums.errorsIn, c.errorsIn);
            sums.errorsOut = addSaturating(sums.errorsOut, c.errorsOut);
            sums.drops = addSaturating(sums.drops, c.drops);
            sums.packetsInPerSecond += s.packetsInPerSecond;
            sums.packetsOutPerSecond += s.packetsOutPerSecond;
            sums.bytesInPerSecond += s.bytesInPerSecond;
            sums.bytesOutPerSecond += s.bytesOutPerSecond;
            sums.errorsPerSecond += s.errorsPerSecond;
            sums.dropsPerSecond += s.dropsPerSecond;
        }
        output.append(std::move(s));
    }
    std::stable_sort(output.begin(), output.end(), &PacketMonitor::interfaceOrder);

    interfaces_ = std::move(output);
    totals_ = sums;
    excludedNames_ = std::move(excluded);

    QSet<QString> present;
    for (const auto& c : list) present.insert(c.name);
    // An interface missing from this read loses its history and baseline. If it returns, it starts
    // afresh instead of being compared with counters from before it vanished.
    for (auto it = history_.begin(); it != history_.end();) it = present.contains(it.key()) ? std::next(it) : history_.erase(it);
    for (auto it = previous_.begin(); it != previous_.end();) it = present.contains(it.key()) ? std::next(it) : previous_.erase(it);

    appendCapped(packetsInHistory_, totals_.packetsInPerSecond);
    appendCapped(packetsOutHistory_, totals_.packetsOutPerSecond);
    emit sampleChanged();
}

} // namespace kestrova::network
