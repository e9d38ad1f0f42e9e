// Every writer of the program's state on a disk that takes no more bytes: the old file stays as it was,
// and the failure is told where the writer tells its failures.
#include "TestEnv.h"
#include "aiusage/LedgerCheckpoint.h"
#include "benchmark/BenchmarkHistory.h"
#include "core/DiagnosticsJournal.h"
#include "core/MetricHistoryArchive.h"
#include "core/MetricHistoryRecorder.h"
#include "core/SessionMarker.h"
#include "core/UserDefaults.h"
#include "health/HealthWatchdog.h"
#include "progression/RigProfile.h"
#include "progression/RigProgress.h"
#include "storage/StorageHistory.h"
#include "storage/StorageLedger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <sys/resource.h>

namespace {

// The kernel refuses to grow any file past the limit (EFBIG) the way a full disk refuses (ENOSPC): the write
// fails, for a small file only in the save file's last flush, where nothing looked before.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

// The program's log lines of one row.
QStringList& logged() {
    static QStringList lines;
    return lines;
}
std::mutex& loggedLock() {
    static std::mutex lock;
    return lock;
}
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard guard(loggedLock());
    logged().append(message);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray profileBytes(qint64 xp) {
    kestrova::progression::RigProfile p;
    p.xp = xp;
    p.stats.sectionsVisited = {"overview", "rig", "storage"};
    p.firstSeen = QDateTime(QDate(2026, 12, 20), QTime(10, 0), Qt::UTC);
    return p.encode();
}

struct Writer {
    const char* name;
    const char* file;
    QByteArray old;
    rlim_t limit;
    bool namesTheCause; // the told text carries the system's reason
    // Saves new state over `path` and returns what the program told of the failure (nothing if silent).
    std::function<std::optional<QString>(const QString& path)> save;
};

std::optional<QString> loggedLine(const QString& start) {
    std::lock_guard guard(loggedLock());
    for (const QString& line : logged())
        if (line.startsWith(start)) return line;
    return std::nullopt;
}

} // namespace

TEST(StateWriters, OnAFullDiskEachKeepsTheOldFileAndSaysSo) {
    using namespace kestrova;
    storage::StorageSnapshot snapshot{QDateTime(QDate(2026, 12, 27), QTime(19, 41, 16), Qt::UTC), {}, {}};
    snapshot.sizes.insert("system", 4096);
    const QByteArray marker =
        core::SessionMarker{999999, QDateTime(QDate(2026, 12, 27), QTime(10, 0), Qt::UTC), "1.0.0"}.encode();

    const Writer writers[] = {
        {"metric history", "metric-history.json", "{\"version\":1,\"minutes\":[]}\n", 0, true,
         [](const QString& path) -> std::optional<QString> {
             core::MetricHistoryArchive archive;
             if (core::MetricHistoryRecorder::write(archive, path)) return std::nullopt;
             return loggedLine("could not write the metric history");
         }},
        {"ledger checkpoint", "token-ledger.json", "{\"version\":2}\n", 0, true,
         [](const QString& path) -> std::optional<QString> {
             if (aiusage::LedgerCheckpoint().write(path)) return std::nullopt;
             return loggedLine("could not write the ledger checkpoint: ");
         }},
        {"storage history", "storage-history.json", storage::encodeStorageHistory({snapshot, snapshot}), 0, true,
         [](const QString& path) -> std::optional<QString> {
             storage::StorageLedger ledger(QList<storage::StorageLocation>{});
             EXPECT_EQ(ledger.historyPath(), path);
             QSignalSpy done(&ledger, &storage::StorageLedger::measurementFinished);
             ledger.runMeasurement(false);
             EXPECT_TRUE(done.wait(30000));
             return ledger.lastError();
         }},
        {"progress", "rig-profile.json", profileBytes(555), 0, false,
         [](const QString& path) -> std::optional<QString> {
             progression::RigProgress rig(path);
             {
                 const FileSizeLimit none(RLIM_INFINITY); // loading reads the old file
                 rig.load();
             }
             rig.award(40);
             if (rig.flushPendingSave()) return std::nullopt;
             return rig.lastError();
         }},
        {"benchmark history", "benchmark-history.json", "[]\n", 0, false,
         [](const QString& path) -> std::optional<QString> {
             benchmark::BenchmarkRun run;
             run.id = QUuid::createUuid();
             run.date = QDateTime(QDate(2026, 12, 27), QTime(12, 0), Qt::UTC);
             if (benchmark::saveBenchmarkHistory({run}, path)) return std::nullopt;
             return QStringLiteral("refused"); // the engine shows its own text for a refused save
         }},
        {"session marker", "Diagnostics/session.marker", marker, 0, true,
         [](const QString& path) -> std::optional<QString> {
             core::DiagnosticsJournal(QFileInfo(path).path()).checkPreviousSession("1.0.1");
             return loggedLine("could not write the session marker: ");
         }},
        {"health report", "report.txt", "the report of an earlier day\n", 0, false,
         [](const QString& path) -> std::optional<QString> {
             if (health::HealthWatchdog().exportReport(path)) return std::nullopt;
             return QStringLiteral("refused");
         }},
        // The settings' own lock file, a hundred bytes, still fits; the settings do not.
        {"settings", "vond/Kestrova.json", "{\n  \"temperatureUnit\": \"celsius\"\n}\n", 300, false,
         [](const QString& path) -> std::optional<QString> {
             core::UserDefaults defaults(path);
             {
                 const FileSizeLimit none(RLIM_INFINITY);
                 EXPECT_EQ(defaults.value("temperatureUnit").toString(), "celsius");
             }
             defaults.setValue("userBrief", QString(2000, QChar('b')));
             return loggedLine("could not save the settings: ");
         }},
    };

    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        QTemporaryDir home(test::tempRoot() + "/full-XXXXXX");
        // The storage history lives where the platform's data folder says.
        const QString path = std::string_view(w.name) == "storage history"
                                 ? *storage::StorageLedger(QList<storage::StorageLocation>{}).historyPath()
                                 : home.filePath(w.file);
        ASSERT_TRUE(test::writeFile(path, w.old));
        {
            std::lock_guard guard(loggedLock());
            logged().clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        std::optional<QString> told;
        {
            const FileSizeLimit full(w.limit);
            told = w.save(path);
        }
        qInstallMessageHandler(previous);

        EXPECT_EQ(contents(path), w.old);
        ASSERT_TRUE(told.has_value());
        EXPECT_FALSE(told->isEmpty());
        if (w.namesTheCause) {
            EXPECT_TRUE(told->contains("File too large")) << told->toStdString();
        }
        // No half-written copy or lock stays beside it.
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({name + "*"}, QDir::Files | QDir::Hidden), QStringList{name});
        if (std::string_view(w.name) == "storage history") QFile::remove(path);
    }
}
