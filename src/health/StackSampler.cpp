/*
 * Has an external tool dump the stacks of this very process into text files, and limits how many
 * files and bytes stay. captureSample() creates the file, permits tracing and leaves the slow tool
 * runs to a detached thread; it then prunes on the caller's thread, possibly while the tool is
 * still writing. No index is kept in memory: pruning and lookup list the folder afresh and go by
 * name pattern and modification date.
 */
#include "health/StackSampler.h"

#include "core/DiagnosticsBudget.h"
#include "core/Iso8601.h"
#include "platform/OwnProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace kestrova::health {
namespace {

// Applies to starting and to finishing separately.
constexpr int toolTimeoutMs = 30000;

void runTool(const QString& program, const QStringList& arguments, const QString& file) {
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments(arguments);
    // With empty input a tool that asks a question reads end of file instead of waiting for an
    // answer.
    tool.setStandardInputFile(QProcess::nullDevice());
    // Appending lets the passes of one sample accumulate in the same file.
    tool.setStandardOutputFile(file, QIODevice::Append);
    // The tool's error output lands in the sample too, so a refusal to attach can be read there.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start();
    if (!tool.waitForStarted(toolTimeoutMs)) return;
    if (!tool.waitForFinished(toolTimeoutMs)) {
        tool.kill();
        // Gives the killed process time to be reaped before the QProcess is destroyed.
        tool.waitForFinished(5000);
    }
}

QFileInfoList sampleFiles(const QString& folder) {
    QFileInfoList result;
    const auto entries = QDir(folder).entryInfoList({QStringLiteral("sample-*.txt")}, QDir::Files | QDir::Hidden | QDir::System,
                                                    QDir::Unsorted);
    // QDir::Files also lets through links to files, whose size and date would be those of their
    // targets.
    for (const auto& info : entries)
        if (!info.isSymLink() && info.isFile()) result.append(info);
    return result;
}

} // namespace

QString sampleFileName(const QString& reason, const QDateTime& now) {
    // Only the stamp's colons change, so 12:34:56 becomes 12-34-56; the reason goes in as given.
    return QStringLiteral("sample-") + reason + QLatin1Char('-') + core::formatIso8601(now).replace(QLatin1Char(':'), QLatin1Char('-'))
           + QStringLiteral(".txt");
}

std::optional<QString> captureSample(const QString& folder, const QString& reason, const QDateTime& now, const CapturePolicy& policy) {
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(sampleFileName(reason, now));
    const QString euStack = QStandardPaths::findExecutable(QStringLiteral("eu-stack"));
    const QString gdb = euStack.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gdb")) : QString();
    // Returns before the file is created, so a missing tool leaves no empty sample behind.
    if (euStack.isEmpty() && gdb.isEmpty()) return std::nullopt;
    {
        QFile created(file);
        // Opening it here reports an unwritable folder to the caller and makes the returned path
        // exist at once. Append keeps the content if the name is already taken.
        if (!created.open(QIODevice::WriteOnly | QIODevice::Append)) return std::nullopt;
    }
    const QString pid = QString::number(::getpid());
    // Must precede the launch: Linux may forbid a child process to attach to its parent unless the
    // parent allows it.
    platform::allowTracing(true);
    std::thread([euStack, gdb, pid, file] {
        ::pthread_setname_np(::pthread_self(), "Kestrova.sample"); // named, as every thread of ours is
        if (!euStack.isEmpty()) {
            // Several passes tell a stuck thread, which shows the same frames each time, from one
            // that was merely passing through.
            for (int pass = 0; pass < 3; ++pass) {
                if (pass > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
                runTool(euStack, {QStringLiteral("-p"), pid}, file);
            }
        } else {
            runTool(gdb, {QStringLiteral("-p"), pid, QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
                          QStringLiteral("thread apply all bt")},
                    file);
        }
        platform::allowTracing(false);
    }).detach();
    pruneDiagnostics(folder, policy);
    return file;
}

QStringList staleSamples(const QList<std::pair<QString, QDateTime>>& samples, const CapturePolicy& policy) {
    auto ordered = samples;
    // Newest first, on a copy, so the caller's list keeps its order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList stale;
    // With keep at 6 and eight samples, indices 6 and 7 are returned, the two oldest. A negative
    // keep counts as 0 and makes every sample stale.
    for (qsizetype i = std::max<qsizetype>(0, policy.keep); i < ordered.size(); ++i) stale.append(ordered[i].first);
    return stale;
}

void pruneDiagnostics(const QString& folder, const CapturePolicy& policy) {
    const auto files = sampleFiles(folder);
    QList<std::pair<QString, QDateTime>> dated;
    QList<core::DiagnosticsBudget::Entry> entries;
    for (const auto& info : files) {
        // A file without a readable date counts as oldest and so is among the first to go.
        const QDateTime date = info.lastModified().isValid() ? info.lastModified() : QDateTime::fromMSecsSinceEpoch(0);
        dated.append({info.fileName(), date});
        entries.append({info.fileName(), info.size(), date});
    }
    const QStringList stale = staleSamples(dated, policy);
    QList<core::DiagnosticsBudget::Entry> rest;
    // Files already going by count are taken out first, so their bytes do not push newer samples
    // over the size budget.
    for (const auto& entry : entries)
        if (!stale.contains(entry.name)) rest.append(entry);
    const QStringList over = core::DiagnosticsBudget::filesToDelete(rest, sampleBudgetBytes);
    QDir dir(folder);
    // A failed removal is ignored; the next pruning lists the file again.
    for (const auto& name : stale) dir.remove(name);
    for (const auto& name : over) dir.remove(name);
}

std::optional<QString> latestSample(const QString& folder) {
    std::optional<QFileInfo> best;
    for (const auto& info : sampleFiles(folder))
        if (!best || info.lastModified() > best->lastModified()) best = info;
    if (!best) return std::nullopt;
    return best->absoluteFilePath();
}

} // namespace kestrova::health
