#include "core/DiskUsage.h"

#include "core/Log.h"
#include "core/Shell.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QPromise>

#include <memory>

namespace kestrova::core {
namespace {

const QString duPath = QStringLiteral("/usr/bin/du");
constexpr double duTimeout = 90;

std::optional<std::uint64_t> parseKiB(QByteArrayView field) {
    if (field.startsWith('+')) field = field.sliced(1);
    if (field.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Sizes from 2^54 KiB up cannot be given in bytes; du never prints them.
        if (value >= (std::uint64_t(1) << 54)) return std::nullopt;
    }
    return value;
}

struct Measurement {
    QList<QStringList> batches;
    qsizetype next = 0;
    QHash<QByteArray, QString> keyOfBytes; // the bytes du echoes back → the path as the caller gave it
    DiskUsageTable table;
    DiskUsageScope scope = DiskUsageScope::crossMounts;
    QPromise<DiskUsageTable> promise;
};

void measureNext(const std::shared_ptr<Measurement>& m) {
    if (m->next == m->batches.size()) {
        m->promise.addResult(m->table);
        m->promise.finish();
        return;
    }
    const QStringList& batch = m->batches[m->next++];
    const qsizetype count = batch.size();
    QStringList args{QStringLiteral("-sk"), QStringLiteral("-0")};
    if (m->scope == DiskUsageScope::oneFileSystem) args << QStringLiteral("-x");
    // The launcher hands each argument to du as the name's own bytes, a name that is not UTF-8 included.
    args << QStringLiteral("--");
    args += batch;
    // Each batch waits for the one before, so one measurement holds at most one slot of the shared gate.
    Shell::shared().runRaw(duPath, args, true, duTimeout).then([m, count](QFuture<QByteArray> done) {
        try {
            const QHash<QByteArray, std::uint64_t> sizes = parseDiskUsageOutput(done.result());
            for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
                m->table.insert(m->keyOfBytes.value(it.key(), platform::pathFromNative(it.key())), it.value());
        } catch (const ShellError& error) {
            logDiskUsageFailed(count, error.description());
        }
        measureNext(m);
    });
}

} // namespace

QList<QStringList> diskUsageBatches(const QStringList& paths) {
    QList<QStringList> batches;
    QStringList current;
    std::int64_t running = 0;
    for (const QString& path : paths) {
        const std::int64_t n = path.toUtf8().size() + 1;
        if (current.size() < diskUsageBatchPaths &&
            (current.isEmpty() || running + n <= diskUsageBatchBytes)) {
            current << path;
            running += n;
        } else {
            batches << current;
            current = QStringList{path};
            running = n;
        }
    }
    if (!current.isEmpty()) batches << current;
    return batches;
}

QHash<QByteArray, std::uint64_t> parseDiskUsageOutput(const QByteArray& output) {
    QHash<QByteArray, std::uint64_t> sizes;
    for (const QByteArray& record : output.split('\0')) {
        const qsizetype tab = record.indexOf('\t');
        if (tab <= 0 || tab + 1 >= record.size()) continue;
        const auto kib = parseKiB(QByteArrayView(record).first(tab));
        if (!kib) continue;
        sizes.insert(record.mid(tab + 1), *kib * 1024);
    }
    return sizes;
}

QFuture<DiskUsageTable> measureDiskUsage(const QStringList& paths) {
    return measureDiskUsage(paths, DiskUsageScope::crossMounts);
}

QFuture<DiskUsageTable> measureDiskUsage(const QStringList& paths, DiskUsageScope scope) {
    auto m = std::make_shared<Measurement>();
    m->scope = scope;
    QStringList absolute;
    for (const QString& path : paths) {
        // A relative path would be measured against whatever the current folder is; it is left out.
        if (!QDir::isAbsolutePath(path)) continue;
        absolute << path;
        m->keyOfBytes.insert(platform::nativePath(path), path);
    }
    m->batches = diskUsageBatches(absolute);
    QFuture<DiskUsageTable> future = m->promise.future();
    m->promise.start();
    measureNext(m);
    return future;
}

} // namespace kestrova::core
