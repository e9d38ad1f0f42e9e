#pragma once

#include "core/ListedProcess.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::core {
class ProcessManager;
}

namespace kestrova::overview {

// Quitting from a list, the one way the overview's application lists and the process table share: a
// plain quit is sent at once, a force quit waits for the user's confirmation, and the outcome goes to
// the section's result line. What waits is held as pid and start time; each sweep keeps of it only the
// processes it still lists, so the confirmation never reaches a process that took over an id. The
// wording follows what the list shows: one application by name, or processes by count. Main thread.
class QuitFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A section's model owns its quit flow.")
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageChanged)
    Q_PROPERTY(bool messageFailed READ messageFailed NOTIFY messageChanged)
    Q_PROPERTY(bool confirming READ confirming WRITE setConfirming NOTIFY pendingChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY pendingChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY pendingChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage CONSTANT)
public:
    enum class Subject { app, processes };

    // What one quit is about: an application by its name, or (no name) a set of processes.
    struct Request {
        QString name;
        QList<core::ListedProcess> processes;
    };
    // Sends the signals; none means every signal went out.
    using Quitter = std::function<std::optional<QString>(const QList<core::ListedProcess>&, bool force)>;
    // The listed name of one process, for a confirmation about a single process.
    using Describe = std::function<std::optional<QString>(const core::ListedProcess&)>;

    static inline const QString kQuitSent = QStringLiteral("Quit sent.");
    static inline const QString kForceQuitSent = QStringLiteral("Force quit sent.");
    static inline const QString kNoManager = QStringLiteral("Quit failed: the process manager is not running.");

    explicit QuitFlow(Subject subject, QObject* parent = nullptr);

    void setProcessManager(core::ProcessManager* manager);
    // Stands in for the process manager (tests).
    void setQuitter(Quitter quitter) { quitter_ = std::move(quitter); }
    void setDescribe(Describe describe);

    // A plain request is sent at once; a forced one waits for confirm(). A request about nothing (no
    // name, no processes) changes nothing.
    void request(Request request, bool force);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    // Keeps of the waiting request only the processes in `listed` (the latest sweep).
    void keepListed(const QSet<core::ListedProcess>& listed);

    const std::optional<Request>& pending() const { return pending_; }
    bool confirming() const { return confirming_; }
    // Closing the dialog any other way than its buttons leaves the request waiting until the next one.
    void setConfirming(bool on);
    // False once every waiting process has left the sweep: the confirmation then has nothing to end.
    bool canConfirm() const { return pending_ && !pending_->processes.isEmpty(); }
    QString confirmTitle() const;
    QString confirmMessage() const;

    // The section's result line; the owner may put outcomes of its own on it.
    void setMessage(std::optional<QString> text);
    const std::optional<QString>& message() const { return message_; }
    QString messageText() const { return message_.value_or(QString()); }
    bool hasMessage() const { return message_.has_value(); }
    bool messageFailed() const { return message_ && message_->contains(QLatin1String("failed")); }

signals:
    void messageChanged();
    void pendingChanged();
    // Every signal of a quit went out.
    void sent(bool force);

private:
    void send(const Request& request, bool force);

    Subject subject_;
    QPointer<core::ProcessManager> manager_;
    Quitter quitter_;
    Describe describe_;
    std::optional<Request> pending_;
    bool confirming_ = false;
    std::optional<QString> message_;
};

} // namespace kestrova::overview
