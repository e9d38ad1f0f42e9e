#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace kestrova::core {

// Quits or force-quits processes for the user, refusing the session's own processes, pid 1 and below
// and this program, and words every refusal and failure.
class ProcessManager : public QObject {
    Q_OBJECT
public:
    explicit ProcessManager(QObject* parent = nullptr);

    // The start time a process had when it was listed, so a process that took over its id is never
    // signalled. Set by the service container to read the latest sweep.
    std::function<std::optional<quint64>(qint32)> listedStartTime;

    // None when every process was signalled; otherwise the distinct messages, in order, joined by a space.
    std::optional<QString> quit(const QList<qint32>& pids, bool force);
    // For views: the same, with an empty text for success.
    Q_INVOKABLE QString quitProcesses(const QList<qint32>& pids, bool force);

    static bool isProtectedName(const QString& name);
};

} // namespace kestrova::core
