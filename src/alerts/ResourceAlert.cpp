/*
 * Builds the remedies that alerts carry and converts resources and severities to the names used
 * for them in text. Each remedy fills only the fields its kind needs and leaves the others at
 * their defaults. Reading a name back goes through the same list and the same switch that produce
 * the names, so both directions agree.
 */
#include "alerts/ResourceAlert.h"

namespace kestrova::alerts {

using Mitigation = ResourceAlert::Mitigation;

Mitigation Mitigation::quitApp(const QString& name, core::ListedProcess process) {
    Mitigation m;
    m.kind = Kind::quitApp;
    m.name = name;
    m.processes = {process};
    return m;
}

Mitigation Mitigation::openSection(const QString& section) {
    Mitigation m;
    m.kind = Kind::openSection;
    m.section = section;
    return m;
}

// Needs no data of its own: a default-constructed remedy stands for the restart, so this depends
// on the type's default kind.
Mitigation Mitigation::restartApp() { return Mitigation{}; }

const QList<ResourceAlert::Resource>& allResources() {
    using R = ResourceAlert::Resource;
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid. A resource left out here could not be found by resourceFromName().
    static const QList<R> all{R::cpu, R::memory, R::disk, R::swap, R::aiSpend, R::health};
    return all;
}

QString resourceName(ResourceAlert::Resource resource) {
    // Without a default case, compilers can warn when a new resource has no name here.
    switch (resource) {
    case ResourceAlert::Resource::cpu: return QStringLiteral("cpu");
    case ResourceAlert::Resource::memory: return QStringLiteral("memory");
    case ResourceAlert::Resource::disk: return QStringLiteral("disk");
    case ResourceAlert::Resource::swap: return QStringLiteral("swap");
    case ResourceAlert::Resource::aiSpend: return QStringLiteral("aiSpend");
    case ResourceAlert::Resource::health: return QStringLiteral("health");
    }
    return {};
}

// Matches exactly, including case: "aiSpend" is found, while "aispend" or an empty name gives
// nullopt.
std::optional<ResourceAlert::Resource> resourceFromName(const QString& name) {
    for (ResourceAlert::Resource r : allResources())
        if (resourceName(r) == name) return r;
    return std::nullopt;
}

// The result becomes part of alert identifiers such as "disk.critical", by which snoozes and
// notification times are looked up.
QString severityName(ResourceAlert::Severity severity) {
    return severity == ResourceAlert::Severity::critical ? QStringLiteral("critical") : QStringLiteral("warning");
}

} // namespace kestrova::alerts
