/*
 * Gives the Storage page a made-up machine to show: small real files under the tool's temporary
 * folder, and a separately written history of far larger folder sizes. Seeding relies on
 * XDG_DATA_HOME being set, since it derives the other paths from it, and it moves HOME for the
 * whole process. Rendering seeds first, then starts a ledger, and hands that ledger and a
 * reclaimer to the QML page as properties.
 */
#include "StorageShot.h"

#include "storage/StorageHistory.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdlib>

namespace kestrova::shot {
namespace {

// Creates the missing parent folders first, because QFile does not. A file that cannot be opened
// is skipped without a message.
void write(const QString& path, qint64 bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(bytes, 'x'));
}

} // namespace

void seedStorageHome() {
    // One seeding per process: a second call returns here and leaves the files and the history as
    // they are.
    static bool seeded = false;
    if (seeded) return;
    seeded = true;
    // The tool's temporary home holds config, data and cache; the seeded HOME sits beside them.
    const QString base = QFileInfo(QFile::decodeName(std::getenv("XDG_DATA_HOME"))).absolutePath();
    // absolutePath() drops the last path part, so an XDG_DATA_HOME of /tmp/t/data gives the base
    // /tmp/t and the home /tmp/t/home.
    const QString home = base + QStringLiteral("/home");
    const QString data = base + QStringLiteral("/data"), cache = base + QStringLiteral("/cache");
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);

    const QList<std::pair<QString, qint64>> files = {
        {home + "/Downloads/debian-12.iso", 3'000'000}, {home + "/Downloads/notes.pdf", 200'000},
        {home + "/Downloads/.partial", 50'000},         {home + "/.npm/_cacache/index", 2'000'000},
        {cache + "/pip/http/wheel", 1'000'000},         {cache + "/thumbnails/large/a.png", 500'000},
        {home + "/go/pkg/mod/cache/x", 1'000'000},      {data + "/Trash/files/old-draft.txt", 300'000},
        {data + "/Trash/info/old-draft.txt.trashinfo", 100}, {data + "/flatpak/repo/objects/x", 1'000'000},
        {home + "/Documents/report.odt", 400'000},      {home + "/.cargo/registry/index", 600'000},
    };
    for (const auto& [path, bytes] : files) write(path, bytes);

    // Nine days of history: the seven-day window compares the newest with the oldest.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Row {
        QString path;
        std::uint64_t old, mid, newest;
    };
    // Sizes in bytes, unrelated to the small files above. A parent's figure has room for its
    // listed children: the newest data, 3.6 GB, exceeds flatpak's 3.1 GB plus Trash's 75 MB.
    const QList<Row> rows = {
        {home + "/Downloads", 60'000'000, 120'000'000, 182'000'000},
        {home + "/.npm", 100'000'000, 240'000'000, 240'000'000},
        {cache, 1'200'000'000, 2'100'000'000, 2'300'000'000},
        {cache + "/pip", 280'000'000, 300'000'000, 310'000'000},
        {home + "/go/pkg/mod", 1'600'000'000, 1'600'000'000, 1'600'000'000},
        {data + "/flatpak", 2'900'000'000, 3'100'000'000, 3'100'000'000},
        {data, 3'200'000'000, 3'550'000'000, 3'600'000'000},
        {data + "/Trash", 0, 20'000'000, 75'000'000},
        {home + "/Documents", 790'000'000, 790'000'000, 800'000'000},
        {home + "/.cargo", 450'000'000, 450'000'000, 450'000'000},
        {base + "/config", 30'000'000, 30'000'000, 30'000'000},
    };
    QList<storage::StorageSnapshot> snapshots;
    const std::uint64_t total = 512'000'000'000;
    const std::uint64_t available[3] = {190'000'000'000, 186'000'000'000, 181'000'000'000};
    // In days, oldest first; 10.0 / 1440 is ten minutes.
    const double daysAgo[3] = {9, 3, 10.0 / 1440};
    for (int i = 0; i < 3; ++i) {
        storage::StorageSnapshot s;
        s.takenAt = now.addSecs(qint64(-daysAgo[i] * 86400));
        // The last value is the used space: 512 GB less 181 GB leaves 331 GB in the newest
        // snapshot.
        s.volume = {total, available[i], available[i], i == 2 ? 2 : 0, total - available[i]};
        for (const Row& r : rows) s.sizes.insert(r.path, i == 0 ? r.old : i == 1 ? r.mid : r.newest);
        snapshots << s;
    }
    QDir().mkpath(data + "/Kestrova");
    QFile history(data + "/Kestrova/storage-history.json");
    if (history.open(QIODevice::WriteOnly)) history.write(storage::encodeStorageHistory(snapshots));
}

QImage renderStorageSection(ShotOptions& options) {
    // Must come before the ledger starts, so that HOME and the history file are already in place.
    seedStorageHome();
    storage::StorageLedger ledger;
    ledger.start();
    storage::StorageReclaimer reclaimer;
    const QImage image = renderQml(QStringLiteral("qrc:/kestrova-shot/pages/StorageSection.qml"), 2, options.dark, options,
                                   [&](QObject* page) {
                                       // The page gets plain pointers to the two locals above, so
                                       // they have to outlive the renderQml call.
                                       page->setProperty("ledger", QVariant::fromValue(&ledger));
                                       page->setProperty("reclaimer", QVariant::fromValue(&reclaimer));
                                   });
    return image;
}

} // namespace kestrova::shot
