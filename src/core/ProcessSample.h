#pragma once

#include "core/ListedProcess.h"

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::core {

// One process in one process sweep.
struct ProcessSample {
    Q_GADGET
    Q_PROPERTY(qint32 id MEMBER id)
    Q_PROPERTY(QString command MEMBER command)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QUrl bundleURL READ bundleUrlOrEmpty)
    Q_PROPERTY(bool hasBundle READ hasBundle)
    Q_PROPERTY(double cpu MEMBER cpu)
    Q_PROPERTY(quint64 memoryBytes MEMBER memoryBytes)
    Q_PROPERTY(quint64 startTime MEMBER startTime)
public:
    qint32 id = 0;
    QString command;               // the kernel's short name, or "pid <id>" when unreadable
    QString name;                  // display name
    std::optional<QUrl> bundleURL; // the application (desktop entry) that holds the executable
    double cpu = 0;                // percent of one core
    quint64 memoryBytes = 0;       // resident
    quint64 startTime = 0;         // tells this process from a later one with the same id

    qint32 identity() const { return id; }
    ListedProcess listed() const { return {id, startTime}; }
    bool operator==(const ProcessSample&) const = default;
    QUrl bundleUrlOrEmpty() const { return bundleURL.value_or(QUrl()); }
    bool hasBundle() const { return bundleURL.has_value(); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::ProcessSample)
