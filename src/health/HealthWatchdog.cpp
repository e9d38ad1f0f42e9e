/*
 * Runs a heartbeat on the main thread and a detached thread that watches it, and turns the
 * findings into state for the interface and a text report. start() builds the shared Worker,
 * starts the timer that stamps its heartbeat and launches the thread, which calls
 * WatchLoop::check() and sleeps for as long as that returns. Findings travel back as calls queued
 * on the application object and end in applyProbe(), which stores them and emits changed(). The
 * destructor signals the thread without joining it, so both sides hold the Worker by shared
 * pointer.
 */
#include "health/HealthWatchdog.h"

#include "core/BuildNumber.h"
#include "core/DiagnosticsJournal.h"
#include "core/Iso8601.h"
#include "core/LifecycleLog.h"
#include "core/Shell.h"
#include "core/StateFileWrite.h"
#include "health/StackSampler.h"
#include "health/WatchLoop.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Port.h"
#include "platform/SelfProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrova::health {
using core::lifecycle;

// What the watchdog shares with its thread. The thread outlives nothing it needs: it holds this, and
// hands probes over through the main thread, where the watchdog itself is looked up.
struct HealthWatchdog::Worker {
    std::shared_ptr<platform::Clock> clock = platform::portShared<platform::Clock>();
    std::shared_ptr<platform::SelfProbe> probe = platform::portShared<platform::SelfProbe>();
    // Declared after clock because its initializer reads it. Starting from the current time makes
    // the first silence count from construction.
    HeartbeatClock beat{clock->steady()};
    // The thread waits on this between checks, so it wakes once a check rather than polling for a stop.
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false; // under lock
    // Becomes null when the watchdog is destroyed, which is how a probe still queued at that
    // moment finds nobody to deliver to.
    QPointer<HealthWatchdog> owner; // read on the main thread only
};

HealthWatchdog::HealthWatchdog(QObject* parent) : QObject(parent) { qCDebug(lifecycle).noquote() << "HealthWatchdog constructed"; }

HealthWatchdog::~HealthWatchdog() {
    // Without a start() there is no Worker and no thread to stop.
    if (!worker_) return;
    {
        // Setting the flag under the lock keeps it from falling between the thread's test of stop
        // and its wait, where the wake-up would be lost for a whole pause.
        const std::lock_guard guard(worker_->lock);
        worker_->stop = true;
    }
    worker_->wake.notify_all();
}

void HealthWatchdog::setIssues(QList<HealthIssue> issues) {
    // An equal list emits nothing, unlike applyProbe(), which emits for each probe.
    if (issues == issues_) return;
    issues_ = std::move(issues);
    emit changed();
}

std::optional<double> HealthWatchdog::parseSelfTestStall(const QByteArray& value) {
    if (value.isEmpty() || std::isspace(static_cast<unsigned char>(value.front())) || std::isspace(static_cast<unsigned char>(value.back())))
        return std::nullopt;
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // "inf" and "nan" parse as doubles but make no usable sleep time. Negative numbers pass and
    // are clamped by start().
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

void HealthWatchdog::start() {
    if (started_) return;
    started_ = true;
    // The previous-session verdict; also writes this session's marker and installs the crash hooks.
    previousSession_ = core::checkPreviousSession(QCoreApplication::applicationVersion());
    const QString folder = core::diagnosticsDirectory();
    QDir().mkpath(folder);

    worker_ = std::make_shared<Worker>();
    worker_->owner = this;
    heartbeat_.setInterval(1000);
    // A beat needs a running main event loop, so a blocked main thread lets the last stamp age,
    // and that age is the stall. The raw pointer suffices because this object owns both the timer
    // and a reference to the Worker.
    connect(&heartbeat_, &QTimer::timeout, this, [w = worker_.get()] { w->beat.stamp(w->clock->steady()); });
    heartbeat_.start();

    // The closure captures the Worker and a copy of the folder but not this, since the thread can
    // still be inside a check when the watchdog is gone.
    std::thread([shared = worker_, folder] {
        // Fifteen characters is the longest thread name Linux accepts; a longer one makes the call
        // fail and leaves the name unchanged.
        pthread_setname_np(pthread_self(), "Kestrova.health");
        WatchLoop::Services services;
        services.clock = shared->clock.get();
        services.probe = shared->probe.get();
        services.folder = folder;
        services.capture = [folder](const QString& reason, const QDateTime& now) { return captureSample(folder, reason, now); };
        services.counters = [] { return core::Shell::counters(); };
        // Queued calls carry a weak pointer, so one left in the event queue does not keep the
        // Worker alive.
        std::weak_ptr<Worker> weak = shared;
        services.publish = [weak](const HealthReading& reading, const QList<HealthIssue>& issues, const std::optional<QDateTime>& captured) {
            auto* app = QCoreApplication::instance();
            if (!app) return;
            // Posted to the application object rather than to the watchdog, whose lifetime this
            // thread cannot check. The owner is looked up only once the call runs on the main
            // thread.
            QMetaObject::invokeMethod(app, [weak, reading, issues, captured] {
                auto w = weak.lock();
                if (w && w->owner) w->owner->applyProbe(reading, issues, captured);
            }, Qt::QueuedConnection);
        };
        WatchLoop loop(shared->beat, std::move(services));
        std::unique_lock guard(shared->lock);
        while (!shared->stop) {
            // The lock is released during a check, which may be slow, so the destructor does not
            // wait for a probe to finish.
            guard.unlock();
            const double pause = loop.check();
            guard.lock();
            // The predicate is tested before sleeping, so a stop set during the check ends the
            // loop at once, and a spurious wake-up resumes the wait.
            shared->wake.wait_for(guard, std::chrono::duration<double>(pause), [&] { return shared->stop; });
        }
    }).detach();

    // Shows the lines already on disk before the first probe arrives.
    loadJournalTails();
    if (auto stall = parseSelfTestStall(qgetenv("KESTROVA_SELFTEST_STALL"))) {
        const double seconds = std::max(0.0, *stall);
        // Blocks the main thread on purpose. With a value of 10, beats run for about six seconds
        // and then cease for ten, so the silence passes the 4 s stall limit; -3 becomes 0 and
        // blocks nothing.
        QTimer::singleShot(6000, this, [seconds] { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
    }
    qCDebug(lifecycle).noquote() << "HealthWatchdog start";
    emit changed();
}

void HealthWatchdog::applyProbe(const HealthReading& reading, const QList<HealthIssue>& issues, const std::optional<QDateTime>& captured) {
    latest_ = reading;
    if (issues != issues_) issues_ = issues;
    // A probe without a capture leaves the time of the earlier one in place.
    if (captured) lastCaptureAt_ = captured;
    loadJournalTails();
    emit changed();
}

void HealthWatchdog::loadJournalTails() {
    const QString folder = core::diagnosticsDirectory();
    journalTail_ = core::readLastLines(QDir(folder).filePath(QStringLiteral("health.log")), 12);
    errorTail_ = core::readLastLines(QDir(folder).filePath(QStringLiteral("errors.log")), 12);
}

QString HealthWatchdog::reportFileName(const QDateTime& now) {
    // The first ten characters of the ISO stamp are its date, so reports made on the same day
    // share a name.
    return QStringLiteral("Kestrova-report-") + core::formatIso8601(now).left(10) + QStringLiteral(".txt");
}

QString HealthWatchdog::reportText() const {
    const QString folder = core::diagnosticsDirectory();
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("?") : QCoreApplication::applicationVersion();
    const QString build = core::buildNumber().isEmpty() ? QStringLiteral("?") : core::buildNumber();
    const core::ShellCounters shell = core::Shell::counters();
    const std::uint64_t memory = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));

    QString text = QStringLiteral("Kestrova ") + version + QStringLiteral(" (") + build + QStringLiteral(") — ") + QSysInfo::prettyProductName()
                   + QStringLiteral(" (kernel ") + QSysInfo::kernelVersion() + QStringLiteral(")\n");
    // The shift by 30 rounds down to whole GiB: 16,500,000,000 bytes read as 15.
    text += QStringLiteral("Memory %1 GB, %2 cores\n").arg(memory >> 30).arg(QThread::idealThreadCount());
    text += QStringLiteral("Shell: running %1, queued %2, timeouts %3, lost exits recovered %4\n")
                .arg(shell.running).arg(shell.queued).arg(shell.timedOut).arg(shell.lostExits);
    QStringList summaries;
    for (const auto& issue : issues_) summaries.append(issue.summary);
    text += QStringLiteral("Issues: ") + (summaries.isEmpty() ? QStringLiteral("none") : summaries.join(QStringLiteral(" | "))) + QLatin1Char('\n');
    if (previousSession_.marker)
        text += QStringLiteral("Previous session (v") + previousSession_.marker->version + QStringLiteral(") ended unexpectedly.\n");
    QStringList crashes;
    // Only the names of up to five reports are listed, not their contents.
    for (const auto& path : core::crashReports(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)).mid(0, 5)) crashes.append(QFileInfo(path).fileName());
    text += QStringLiteral("Crash reports: ") + (crashes.isEmpty() ? QStringLiteral("none") : crashes.join(QStringLiteral(", "))) + QLatin1Char('\n');
    text += QStringLiteral("\n== Errors ==\n") + core::readLastLines(QDir(folder).filePath(QStringLiteral("errors.log")), 150).join(QLatin1Char('\n'));
    text += QStringLiteral("\n\n== Health journal ==\n")
            + core::readLastLines(QDir(folder).filePath(QStringLiteral("health.log")), 200).join(QLatin1Char('\n'));
    if (auto sample = latestSample(folder)) {
        QFile file(*sample);
        if (file.open(QIODevice::ReadOnly)) {
            // 300,000 characters are at most 1.2 MB of UTF-8: never read a stranger's huge file whole.
            const QByteArray bytes = file.read(1200000);
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString content = decoder(bytes);
            // A sample that is not valid UTF-8 is left out together with its heading.
            if (!decoder.hasError())
                text += QStringLiteral("\n\n== Latest snapshot: ") + QFileInfo(*sample).fileName() + QStringLiteral(" ==\n") + content.left(300000);
        }
    }
    // Stack samples and paths name the user's home folder; the report is meant to be shared.
    const QString home = QDir::homePath();
    // Done last so that it covers everything appended above. The size test matters: replacing a
    // home of "/" would turn each slash into "~", and an empty one would match between all
    // characters.
    if (home.size() > 1) text.replace(home, QStringLiteral("~"));
    return text;
}

bool HealthWatchdog::exportReport(const QString& path) const {
    // The user picked the folder: one that is not there is not made.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) return false;
    // A result that tests true means the write failed, so the file manager opens only for a
    // finished report.
    if (core::writeStateFile(path, reportText().toUtf8())) return false;
    platform::port<platform::FileManager>().showItem(QUrl::fromLocalFile(path));
    return true;
}

bool HealthWatchdog::captureNow() {
    auto clock = platform::portShared<platform::Clock>();
    if (!captureSample(core::diagnosticsDirectory(), QStringLiteral("manual"), clock->now())) return false;
    // Separate from the watch loop's own capture time, so a manual sample does not postpone the
    // next automatic one.
    lastCaptureAt_ = clock->now();
    emit changed();
    return true;
}

void HealthWatchdog::revealDiagnostics() const {
    const QString folder = core::diagnosticsDirectory();
    // Creates the folder first, so there is something to show even if start() has not run.
    QDir().mkpath(folder);
    platform::port<platform::FileManager>().showFolder(QUrl::fromLocalFile(folder));
}

} // namespace kestrova::health
