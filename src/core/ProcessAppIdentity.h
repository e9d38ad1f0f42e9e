#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <optional>
#include <utility>

namespace kestrova::core {

// The display name of a process and the application (its desktop entry) it belongs to.
using AppIdentityValue = std::pair<QString, std::optional<QUrl>>;

// Looks the process's executable up, through a process-wide cache keyed by executable path (and the
// app launch unit, when there is one). Without a readable path: the fallback name without "+" at
// either end, no application, and nothing cached.
AppIdentityValue processAppIdentity(qint32 pid, const QString& fallbackName);
// The same for the process that started at `startTime` (the process table's clock): when the pid now holds
// another process, or its start can no longer be read, the fallback as above.
AppIdentityValue listedProcessAppIdentity(qint32 pid, quint64 startTime, const QString& fallbackName);

// The application entry of an executable path; otherwise the path's last component and no application.
AppIdentityValue bundleDisplayName(const QString& executablePath,
                                   const std::optional<QString>& scope = std::nullopt);

// The cache's current size, and a way to empty it (tests and start-up only).
qsizetype appIdentityCacheSize();
void clearAppIdentityCache();

} // namespace kestrova::core
