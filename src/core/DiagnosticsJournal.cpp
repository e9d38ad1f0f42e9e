#include "core/DiagnosticsJournal.h"

#include "core/CrashCapture.h"
#include "core/Iso8601.h"
#include "core/Log.h"
#include "core/MoveAside.h"
#include "core/StateFileRead.h"
#include "core/StateFileWrite.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/CrashReports.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::core {
namespace {

// One lock per journal file, so concurrent appends and the trim never interleave or drop a line. The
// signal hook never takes it: it writes with one raw append instead.
std::mutex& lockFor(const QString& file) {
    static std::mutex registryLock;
    static auto* locks = new std::map<QString, std::mutex>(); // lives for the whole process
    std::lock_guard guard(registryLock);
    return (*locks)[QFileInfo(file).absoluteFilePath()];
}

std::function<void()>& trimStep() {
    static std::function<void()> step;
    return step;
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

std::optional<QByteArray> readAll(int fd) {
    QByteArray bytes;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return bytes;
        bytes.append(buffer, n);
        offset += n;
    }
}

bool defaultIsOurProcess(std::int32_t pid) {
    platform::ProcessTable& table = platform::port<platform::ProcessTable>();
    const std::optional<QByteArray> ours = table.executablePath(table.ownPid());
    return ours && !ours->isEmpty() && table.executablePath(pid) == ours;
}

} // namespace

QString resolveDiagnosticsDirectory(const QByteArray& environmentValue, const QString& applicationSupport) {
    if (!environmentValue.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(environmentValue)));
    return applicationSupport + QStringLiteral("/Diagnostics");
}

QString diagnosticsDirectory() {
    static const QString folder = [] {
        // Without a data home the journal still needs a place; the standard location is the best guess left.
        const QString support = platform::port<platform::AppPaths>().applicationSupportDir().value_or(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Kestrova"));
        return resolveDiagnosticsDirectory(qgetenv("KESTROVA_DIAGNOSTICS_DIR"), support);
    }();
    return folder;
}

DiagnosticsJournal::DiagnosticsJournal(QString folder) : folder_(std::move(folder)) {}

DiagnosticsJournal& DiagnosticsJournal::shared() {
    static DiagnosticsJournal journal(diagnosticsDirectory());
    return journal;
}

QString DiagnosticsJournal::errorsLogPath() const {
    return folder_ + QLatin1Char('/') + QLatin1String(stateFileEntry(StateFile::errorsLog).name);
}
QString DiagnosticsJournal::healthLogPath() const {
    return folder_ + QLatin1Char('/') + QLatin1String(stateFileEntry(StateFile::healthLog).name);
}
QString DiagnosticsJournal::markerPath() const {
    return folder_ + QLatin1Char('/') + QLatin1String(stateFileEntry(StateFile::sessionMarker).name);
}

void DiagnosticsJournal::write(JournalLevel level, const QString& category, const QString& message) const {
    const QString line = formatJournalLine(platform::port<platform::Clock>().now(), static_cast<int>(level),
                                           category, message);
    appendJournalLine(line, errorsLogPath(), errorsLogCap);
}

SessionVerdict
DiagnosticsJournal::checkPreviousSession(const QString& version,
                                         std::function<bool(std::int32_t)> isOurProcess) const {
    if (!isOurProcess) isOurProcess = defaultIsOurProcess;
    SessionVerdict verdict;

    keepJournalsAside();
    std::optional<SessionMarker> previous;
    loadStateFile(markerPath(), stateFileEntry(StateFile::sessionMarker).maxBytes, QStringLiteral("session"),
                  [&previous](const QByteArray& bytes, QString&) {
                      previous = SessionMarker::decode(bytes);
                      return previous ? Decoded::whole : Decoded::unreadable;
                  });

    if (previous) {
        const std::int32_t ownPid = static_cast<std::int32_t>(::getpid());
        // A live pid only proves a clean end when it is another copy of this program: after a crash and a
        // reboot the old pid is often held by something else.
        const bool unclean =
            previous->pid == ownPid || ::kill(previous->pid, 0) != 0 || !isOurProcess(previous->pid);
        if (unclean) {
            const QStringList lastHealth = readLastLines(healthLogPath(), 1);
            const QString health =
                lastHealth.isEmpty() ? QStringLiteral("no health reading") : lastHealth.first();
            const QStringList reports = crashReports(previous->started);
            const QString crashNote = reports.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" Crash report: ") +
                                                QFileInfo(reports.first()).fileName() + QStringLiteral(".");
            write(
                JournalLevel::error, QStringLiteral("session"),
                QStringLiteral("The previous session (v") + previous->version + QStringLiteral(", started ") +
                    formatIso8601(previous->started) +
                    QStringLiteral(") did not exit cleanly \u2014 it crashed, hung until force-quit, or the "
                                   "computer lost power.") +
                    crashNote + QStringLiteral(" Last health reading: ") + health);
            verdict = SessionVerdict::endedUnexpectedly(*previous);
        }
    }

    QDateTime now = platform::port<platform::Clock>().now().toUTC();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const SessionMarker fresh{static_cast<std::int32_t>(::getpid()), now,
                              version.isEmpty() ? QStringLiteral("?") : version};
    // Written atomically: a marker torn by a crash mid-write would read as "no marker" and hide that crash.
    if (const auto error = writeStateFile(markerPath(), fresh.encode()))
        logSessionMarkerWriteFailed(*error);

    installCrashCapture(errorsLogPath());
    return verdict;
}

void DiagnosticsJournal::keepJournalsAside() const {
    // Anything at a journal's name that is no journal (a FIFO, a folder, a file of gigabytes) is moved
    // out of the way, so every append finds a file to write to and a trim never reads it whole.
    for (const auto& [path, cap] :
         {std::pair{errorsLogPath(), errorsLogCap}, std::pair{healthLogPath(), healthLogCap}}) {
        const platform::RegularFileRead found = platform::checkRegularFile(path, journalReadLimit(cap));
        if (found.outcome == platform::RegularFileRead::Outcome::notRegular ||
            found.outcome == platform::RegularFileRead::Outcome::tooLarge)
            moveAside(path, QStringLiteral("session"), found.reason());
    }
}

void DiagnosticsJournal::removeSessionMarker() const {
    QFile::remove(markerPath());
}

void setJournalTrimStepForTesting(std::function<void()> step) { trimStep() = std::move(step); }

void appendJournalLine(const QString& line, const QString& file, std::int64_t cap) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray bytes = line.toUtf8() + '\n';

    std::lock_guard guard(lockFor(file));
    // A journal swapped for something else since the launch loses the line; nothing here waits on it.
    platform::RegularFileRead refused;
    const int fd = platform::openRegularForAppend(file, refused);
    if (fd < 0) return;
    writeAll(fd, bytes.constData(), bytes.size());

    struct stat info {};
    // A journal grown far past its cap behind our back is left for the next launch to move aside.
    if (::fstat(fd, &info) == 0 && info.st_size > cap && info.st_size <= journalReadLimit(cap)) {
        if (const auto whole = readAll(fd)) {
            const QByteArray trimmed = trimOldestLines(QString::fromUtf8(*whole), cap * 3 / 4).toUtf8();
            // A new file and a rename: truncating in place and rewriting would leave an empty journal, and
            // every earlier crash record lost, to a kill between the two.
            if (!writeStateFile(file, trimmed, trimStep())) followReplacedJournal(file, info.st_dev, info.st_ino);
        }
    }
    ::close(fd);
}

QStringList readLastLines(const QString& file, int count) {
    if (count <= 0) return {};
    const qint64 window = qint64(std::min(count, 100000)) * 4096;
    const platform::RegularFileRead read = platform::readRegularFileTail(file, window);
    if (!read.ok()) return {};
    QByteArray tail = read.bytes;
    if (read.size > window) {
        const qsizetype firstBreak = tail.indexOf('\n');
        tail = firstBreak < 0 ? QByteArray() : tail.mid(firstBreak + 1); // the cut line's end is no line
    }
    QStringList lines = QString::fromUtf8(tail).split(QChar('\n'), Qt::SkipEmptyParts);
    if (lines.size() > count) lines = lines.mid(lines.size() - count);
    return lines;
}

void writeJournal(int level, const QString& category, const QString& message) {
    const int known = (level >= 0 && level <= 3) ? level : 0;
    DiagnosticsJournal::shared().write(static_cast<JournalLevel>(known), category, message);
}

SessionVerdict checkPreviousSession() {
    return checkPreviousSession(QCoreApplication::applicationVersion());
}

SessionVerdict checkPreviousSession(const QString& version) {
    return DiagnosticsJournal::shared().checkPreviousSession(version);
}

void removeSessionMarker() {
    DiagnosticsJournal::shared().removeSessionMarker();
}

QStringList crashReports(const QDateTime& since) {
    return platform::port<platform::CrashReports>().list(since);
}

} // namespace kestrova::core
