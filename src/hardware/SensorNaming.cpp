/*
 * Gives sensors readable titles by way of two-character group codes. Controller keys start with
 * such a code already; sensorPseudoKey() puts one in front of a kernel chip's name, so both sorts
 * resolve through sensorGroupName(). sensorTitles() then numbers the names that repeat. A code
 * that chipPrefix() returns must also be in the groups table, or its sensors lose their title.
 */
#include "hardware/SensorNaming.h"

#include <QHash>

namespace kestrova::hardware {
namespace {

// The chip names of the kernel's sensor drivers, by the group they measure.
QString chipPrefix(const QString& chip) {
    // A second chip of one name is "name#2"; its group is its name's.
    const QString name = chip.section(u'#', 0, 0);
    // Built once, on first use. C++ makes that initialisation thread-safe, which matters because
    // sensor polls reach this code from a worker thread.
    static const QHash<QString, QString> exact = {
        {QStringLiteral("coretemp"), QStringLiteral("TC")}, {QStringLiteral("k10temp"), QStringLiteral("TC")},
        {QStringLiteral("zenpower"), QStringLiteral("TC")}, {QStringLiteral("cpu_thermal"), QStringLiteral("TC")},
        {QStringLiteral("cpu-thermal"), QStringLiteral("TC")}, {QStringLiteral("x86_pkg_temp"), QStringLiteral("TC")},
        {QStringLiteral("amdgpu"), QStringLiteral("TG")}, {QStringLiteral("radeon"), QStringLiteral("TG")},
        {QStringLiteral("nouveau"), QStringLiteral("TG")}, {QStringLiteral("nvme"), QStringLiteral("TH")},
        {QStringLiteral("drivetemp"), QStringLiteral("TH")}, {QStringLiteral("spd5118"), QStringLiteral("TM")},
        {QStringLiteral("jc42"), QStringLiteral("TM")}, {QStringLiteral("acpitz"), QStringLiteral("Ts")},
    };
    if (const auto it = exact.constFind(name); it != exact.cend()) return *it;
    // These names have varying tails, so they are matched by how they start: "BAT0" and "BAT1"
    // both give "TB". The test is case-sensitive and the first match wins.
    static const std::pair<const char*, const char*> prefixes[] = {
        {"iwlwifi", "TW"}, {"ath", "TW"}, {"mt76", "TW"}, {"BAT", "TB"}, {"pch_", "Tm"}};
    for (const auto& [start, group] : prefixes)
        if (name.startsWith(QLatin1String(start))) return QLatin1String(group);
    // Empty tells sensorPseudoKey() to leave the group part out.
    return {};
}

} // namespace

std::optional<QString> sensorGroupName(const QString& key) {
    // Case carries meaning here: "TM" is memory while "Tm" is the logic board, so keys must not be
    // folded to one case before the lookup.
    static const QHash<QString, QString> groups = {
        {QStringLiteral("Tp"), QStringLiteral("CPU performance cores")},
        {QStringLiteral("Te"), QStringLiteral("CPU efficiency cores")},
        {QStringLiteral("Tg"), QStringLiteral("GPU")},
        {QStringLiteral("TB"), QStringLiteral("Battery")},
        {QStringLiteral("TC"), QStringLiteral("CPU")},
        {QStringLiteral("TG"), QStringLiteral("GPU")},
        {QStringLiteral("TH"), QStringLiteral("Storage")},
        {QStringLiteral("TM"), QStringLiteral("Memory")},
        {QStringLiteral("Tm"), QStringLiteral("Logic board")},
        {QStringLiteral("TL"), QStringLiteral("Display")},
        {QStringLiteral("Ts"), QStringLiteral("Enclosure")},
        {QStringLiteral("TW"), QStringLiteral("Wi-Fi")},
        {QStringLiteral("TA"), QStringLiteral("Ambient")},
    };
    if (key.size() < 2) return std::nullopt;
    const auto it = groups.constFind(key.left(2));
    if (it == groups.cend()) return std::nullopt;
    return *it;
}

QStringList sensorTitles(const QStringList& keys) {
    QStringList names;
    QHash<QString, int> counts;
    for (const QString& key : keys) {
        names.append(sensorGroupName(key).value_or(key));
        // Counting takes a pass of its own, because the first "CPU" can get its number only once
        // it is known that another follows.
        ++counts[names.back()];
    }
    QHash<QString, int> running;
    // With the keys TC0C, TB0T and TC0P the counts are CPU 2 and Battery 1, so the titles become
    // "CPU 1", "Battery" and "CPU 2".
    for (QString& name : names) {
        if (counts.value(name) < 2) continue;
        // A name not met before starts at 0, so the increment yields 1. The lookup must come
        // before the number is appended, since the bare name is the hash key.
        const int number = ++running[name];
        name += u' ' + QString::number(number);
    }
    return names;
}

QString sensorPseudoKey(const QString& chip, const QString& input) {
    const QString prefix = chipPrefix(chip);
    const QString rest = chip + u':' + input;
    // The chip keeps its "#2" here, so two drives stay apart: "nvme#2" with "temp1" gives
    // "TH:nvme#2:temp1", beside "TH:nvme:temp1" for the first.
    return prefix.isEmpty() ? rest : prefix + u':' + rest;
}

} // namespace kestrova::hardware
