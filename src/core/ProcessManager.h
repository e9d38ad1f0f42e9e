#pragma once

#include "core/ListedProcess.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace kestrova::core {

// Quits or force-quits processes for the user, refusing the session's own processes, pid 1 and below
// and this program, and words every refusal and failure.
class ProcessManager : public QObject {
    Q_OBJECT
public:
    explicit ProcessManager(QObject* parent = nullptr);

    static inline const QString kAlreadyQuit = QStringLiteral("That process has already quit.");

    // Each process as it was listed: one whose id now belongs to another process (another start time)
    // has already quit and is not signalled. None when every process was signalled; otherwise the
    // distinct messages, in order, joined by a space.
    std::optional<QString> quit(const QList<ListedProcess>& processes, bool force);

    static bool isProtectedName(const QString& name);
};

} // namespace kestrova::core
