/*
 * Runs a quit from the request to its result text. A plain request goes straight to send(), while
 * a forced one is parked in pending_ until confirm() takes it out and passes it on. The dialog's
 * title and whether it can be confirmed are derived from pending_, so changes to it emit
 * pendingChanged. send() prefers quitter_ over manager_ and emits sent only when the call reports
 * no problem.
 */
#include "overview/QuitFlow.h"

#include "core/ProcessManager.h"

#include <algorithm>

namespace kestrova::overview {

QuitFlow::QuitFlow(Subject subject, QObject* parent) : QObject(parent), subject_(subject) {}

void QuitFlow::setProcessManager(core::ProcessManager* manager) { manager_ = manager; }

void QuitFlow::setDescribe(Describe describe) {
    // confirmTitle() asks describe_ for a name, so the signal makes a title already on screen read
    // it again.
    describe_ = std::move(describe);
    emit pendingChanged();
}

void QuitFlow::request(Request request, bool force) {
    if (request.name.isEmpty() && request.processes.isEmpty()) return;
    if (!force) {
        send(request, false);
        return;
    }
    pending_ = std::move(request);
    confirming_ = true;
    emit pendingChanged();
}

void QuitFlow::confirm() {
    // The request leaves pending_ before the signal and before send(), so a second confirm() finds
    // nothing and cannot send it twice.
    const auto request = std::exchange(pending_, std::nullopt);
    confirming_ = false;
    emit pendingChanged();
    if (request) send(*request, true);
}

void QuitFlow::cancel() {
    pending_.reset();
    confirming_ = false;
    emit pendingChanged();
}

void QuitFlow::setConfirming(bool on) {
    if (confirming_ == on) return;
    confirming_ = on;
    emit pendingChanged();
}

void QuitFlow::keepListed(const QSet<core::ListedProcess>& listed) {
    if (!pending_) return;
    // The request stays pending even when its last process goes, so confirm() still reaches
    // send(), which can report that a named application has already quit.
    const qsizetype removed = pending_->processes.removeIf([&](const core::ListedProcess& p) { return !listed.contains(p); });
    if (removed > 0) emit pendingChanged();
}

void QuitFlow::send(const Request& request, bool force) {
    // Every process of an application ended before the quit: there is nothing left to signal.
    if (request.processes.isEmpty()) {
        if (!request.name.isEmpty()) setMessage(request.name + QStringLiteral(" has already quit."));
        return;
    }
    std::optional<QString> problem;
    // manager_ is a QPointer: a destroyed manager reads as null and leads to the kNoManager
    // message.
    if (quitter_) problem = quitter_(request.processes, force);
    else if (manager_) problem = manager_->quit(request.processes, force);
    else problem = kNoManager;
    if (problem) {
        setMessage(problem);
        return;
    }
    if (subject_ == Subject::app)
        setMessage((force ? QStringLiteral("Force quit sent to ") : QStringLiteral("Quit sent to ")) + request.name +
                   QLatin1Char('.'));
    else
        setMessage(force ? kForceQuitSent : kQuitSent);
    emit sent(force);
}

QString QuitFlow::confirmTitle() const {
    if (subject_ == Subject::app)
        return pending_ ? QStringLiteral("Force quit ") + pending_->name + QLatin1Char('?') : QStringLiteral("Force quit?");
    const qsizetype count = pending_ ? pending_->processes.size() : 0;
    // Without a name from describe_ the title falls back to the count: "Force quit 1 process?" or,
    // for three, "Force quit 3 processes?".
    if (count == 1 && describe_)
        if (const auto name = describe_(pending_->processes.first())) return QStringLiteral("Force quit ") + *name + QLatin1Char('?');
    // One process that is no longer listed still reads as one.
    const qsizetype n = std::max<qsizetype>(1, count);
    return QStringLiteral("Force quit %1 process%2?").arg(n).arg(n == 1 ? QString() : QStringLiteral("es"));
}

QString QuitFlow::confirmMessage() const {
    return subject_ == Subject::app
               ? QStringLiteral("Force quit ends the app immediately without letting it save. Use Quit first when you can.")
               : QStringLiteral("Force quit ends the process immediately without letting it save. Use Quit first when you can.");
}

void QuitFlow::setMessage(std::optional<QString> text) {
    message_ = std::move(text);
    emit messageChanged();
}

} // namespace kestrova::overview
