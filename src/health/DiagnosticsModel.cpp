/*
 * Words the state of a health watchdog for display and passes the user's commands on to it.
 * Nothing read from the watchdog is cached: each getter asks it anew, and the watchdog's changed
 * signal is forwarded so that bindings read again. The only state besides the pointer is the flag
 * that a report was copied. Without a watchdog the texts are empty, the status is healthy and the
 * commands do nothing.
 */
#include "health/DiagnosticsModel.h"

#include "core/Formatters.h"
#include "health/HealthWatchdog.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>
#include <limits>

namespace kestrova::health {

DiagnosticsModel::DiagnosticsModel(QObject* parent) : QObject(parent) {}

void DiagnosticsModel::setWatchdog(HealthWatchdog* watchdog) {
    if (watchdog == watchdog_) return;
    // The null arguments match any signal and any slot, so this cuts all connections from the old
    // watchdog to this object. It has to happen while watchdog_ still points to the old one.
    if (watchdog_) disconnect(watchdog_, nullptr, this, nullptr);
    watchdog_ = watchdog;
    if (watchdog_) connect(watchdog_, &HealthWatchdog::changed, this, &DiagnosticsModel::changed);
    emit changed();
}

namespace {
// The worst severity among the current issues; title and colour both come from here, so they
// cannot contradict each other.
HealthSeverity stateOf(const HealthWatchdog* w) { return w ? overallSeverity(w->issues()) : HealthSeverity::healthy; }
} // namespace

QString DiagnosticsModel::statusTitle() const {
    switch (stateOf(watchdog_)) {
    case HealthSeverity::healthy: return QStringLiteral("Kestrova is running normally");
    case HealthSeverity::watch: return QStringLiteral("Worth watching");
    case HealthSeverity::degraded: return QStringLiteral("Running poorly");
    case HealthSeverity::critical: return QStringLiteral("Struggling — restart recommended");
    }
    return {};
}

QColor DiagnosticsModel::statusColor() const {
    switch (stateOf(watchdog_)) {
    case HealthSeverity::healthy: return QColor(QStringLiteral("#34c759"));
    case HealthSeverity::watch: return QColor(QStringLiteral("#ffcc00"));
    case HealthSeverity::degraded: return QColor(QStringLiteral("#ff9500"));
    case HealthSeverity::critical: return QColor(QStringLiteral("#ff3b30"));
    }
    return {};
}

QString DiagnosticsModel::previousRunWarning() const {
    // The presence of a marker is the sign of a run that did not close normally; its version is
    // read only after that test.
    if (!watchdog_ || !watchdog_->previousSession().marker) return {};
    return QStringLiteral("The last time Kestrova ran (version ") + watchdog_->previousSession().marker->version
           + QStringLiteral(") it did not close normally — it may have crashed or been force-quit while stuck. Use Export report… and send it along.");
}

QStringList DiagnosticsModel::issueLines() const {
    QStringList lines;
    if (watchdog_)
        for (const auto& issue : watchdog_->issues()) lines.append(QStringLiteral("• ") + issue.summary);
    return lines;
}

// The readings below dereference latest(), so each of them has to ask this first; a watchdog may
// exist before it has taken a reading.
bool DiagnosticsModel::hasReading() const { return watchdog_ && watchdog_->latest(); }

QString DiagnosticsModel::threadsText() const {
    return hasReading() ? QString::number(watchdog_->latest()->threads) : QString();
}
QString DiagnosticsModel::openFilesText() const { return hasReading() ? QString::number(watchdog_->latest()->openFiles) : QString(); }
QString DiagnosticsModel::memoryText() const {
    if (!hasReading()) return {};
    // The footprint is unsigned. Capping it at the largest signed 64-bit value keeps an extreme
    // reading from turning negative if it is handled as signed further on.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return core::formatMemoryBytes(std::min(watchdog_->latest()->footprintBytes, limit));
}
QString DiagnosticsModel::uptimeText() const { return hasReading() ? durationText(watchdog_->latest()->uptime) : QString(); }
QString DiagnosticsModel::commandsText() const {
    if (!hasReading()) return {};
    return QStringLiteral("%1 running, %2 waiting").arg(watchdog_->latest()->childrenRunning).arg(watchdog_->latest()->childrenQueued);
}
QString DiagnosticsModel::freezeText() const {
    return hasReading() ? QString::asprintf("%.1f s", watchdog_->latest()->mainStallSeconds) : QString();
}
QString DiagnosticsModel::errorText() const { return watchdog_ ? watchdog_->errorTail().join(QLatin1Char('\n')) : QString(); }
QString DiagnosticsModel::journalText() const { return watchdog_ ? watchdog_->journalTail().join(QLatin1Char('\n')) : QString(); }

QString DiagnosticsModel::lastSnapshotText() const {
    if (!watchdog_ || !watchdog_->lastCaptureAt()) return {};
    // The capture time is converted to local time first, since date and time are both taken from
    // it. The date has a fixed pattern with the system's month names, while the time follows the
    // system's short format.
    const QDateTime local = watchdog_->lastCaptureAt()->toLocalTime();
    const QLocale locale = QLocale::system();
    return QStringLiteral("Last snapshot: ") + locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
           + locale.toString(local.time(), QLocale::ShortFormat);
}

QString DiagnosticsModel::copyTitle() const { return copied_ ? QStringLiteral("Copied") : QStringLiteral("Copy report"); }

// Built from the current UTC time at each call, so two reads at different moments can give
// different names.
QString DiagnosticsModel::reportFileName() const { return HealthWatchdog::reportFileName(QDateTime::currentDateTimeUtc()); }

QUrl DiagnosticsModel::homeFolder() { return QUrl::fromLocalFile(QDir::homePath()); }

QUrl DiagnosticsModel::defaultReportFile() const {
    return QUrl::fromLocalFile(QDir(QDir::homePath()).filePath(reportFileName()));
}

void DiagnosticsModel::copyReport() {
    if (!watchdog_) return;
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        // The report is generated at the moment of copying, so it reflects the watchdog as it is
        // now and not as last drawn.
        clipboard->setText(watchdog_->reportText());
    }
    // The flag stays set after the first copy, so later copies refresh the clipboard without
    // another signal.
    if (!copied_) {
        copied_ = true;
        emit copiedChanged();
    }
}

void DiagnosticsModel::captureNow() {
    if (watchdog_) watchdog_->captureNow();
}

void DiagnosticsModel::revealDiagnostics() {
    if (watchdog_) watchdog_->revealDiagnostics();
}

void DiagnosticsModel::exportReport(const QUrl& file) {
    if (!watchdog_) return;
    // Qt's own save dialog hands a name typed into it back as a bare absolute path, with no file scheme.
    const QString path = file.isLocalFile()                                        ? file.toLocalFile()
                         : file.scheme().isEmpty() && file.path().startsWith(u'/') ? file.path()
                                                                                   : QString();
    if (!path.isEmpty()) watchdog_->exportReport(path);
}

QString DiagnosticsModel::durationText(double seconds) {
    // The order of the arguments matters: std::max returns its first one when the comparison
    // fails, so NaN becomes 0 just as a negative value does.
    const auto s = static_cast<std::int64_t>(std::max(0.0, seconds));
    // Two units at most, each rounded down: 59 s gives "0m", 3900 s gives "1h 5m", and 198000 s
    // gives "2d 7h", from 2 * 86400 plus 25200 left over.
    if (s < 3600) return QStringLiteral("%1m").arg(s / 60);
    if (s < 86400) return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
    return QStringLiteral("%1d %2h").arg(s / 86400).arg((s % 86400) / 3600);
}

} // namespace kestrova::health
