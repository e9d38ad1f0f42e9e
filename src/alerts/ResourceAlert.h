#pragma once

#include "core/ListedProcess.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace kestrova::alerts {

// One open alert: which check raised it, how bad it is, its texts and the one-click remedy.
struct ResourceAlert {
    enum class Resource { cpu, memory, disk, swap, aiSpend, health };
    enum class Severity : int { warning = 0, critical = 1 };

    struct Mitigation {
        enum class Kind { quitApp, openSection, restartApp };
        Kind kind = Kind::restartApp;
        // quitApp: the process by name, each as it was listed (its id with its start time, so a later
        // process that took the id over is never signalled).
        QString name;
        QList<core::ListedProcess> processes;
        // openSection: the section's raw name ("cpu", "memory", "cache", "aiusage").
        QString section;

        static Mitigation quitApp(const QString& name, core::ListedProcess process);
        static Mitigation openSection(const QString& section);
        static Mitigation restartApp();
        bool operator==(const Mitigation&) const = default;
    };

    QString id;
    Resource resource = Resource::cpu;
    Severity severity = Severity::warning;
    QString title;
    QString message;
    QString suggestion;
    std::optional<Mitigation> mitigation;
    std::optional<QString> actionLabel;

    bool operator==(const ResourceAlert&) const = default;
};

// Raw values: the case names.
QString resourceName(ResourceAlert::Resource resource);
std::optional<ResourceAlert::Resource> resourceFromName(const QString& name);
const QList<ResourceAlert::Resource>& allResources();
QString severityName(ResourceAlert::Severity severity);

} // namespace kestrova::alerts

Q_DECLARE_METATYPE(kestrova::alerts::ResourceAlert)
