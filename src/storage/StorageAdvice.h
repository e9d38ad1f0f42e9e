#pragma once

#include "core/Advice.h"
#include "core/DiskUsage.h"

#include <QDateTime>
#include <QFuture>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace kestrova::storage {

// The storage advice the advisor collects: large downloads, build caches, the Trash and device backups.
// Each provider lists one folder away from the main thread, measures it with one du run and yields an
// advice when the size passes its threshold; every failure on the way (a missing or unreadable folder,
// an empty listing, nothing measured) yields none, silently. Nothing on disk changes.

inline constexpr std::uint64_t largeDownloadBytes = 52428800;   // 50 MiB, an item of exactly this counts
inline constexpr std::uint64_t derivedDataBytes = 209715200;    // more than 200 MiB
inline constexpr std::uint64_t trashBytes = 52428800;           // more than 50 MiB
inline constexpr std::uint64_t deviceBackupBytes = 524288001;   // more than 500 MiB
inline constexpr int downloadRowLimit = 8;

// Sizes a list of paths, as measureDiskUsage does; tests hand in a table of their own.
using AdviceMeasure = std::function<QFuture<core::DiskUsageTable>(const QStringList& paths)>;

// Where the four providers look on this session. Linux has no build-cache folder of Xcode's and no
// local device backups, so those two are absent and their providers always yield none.
struct StorageAdviceFolders {
    std::optional<QString> downloads;   // the XDG download folder
    std::optional<QString> derivedData;
    std::optional<QString> trash;       // $XDG_DATA_HOME/Trash, its files and info
    std::optional<QString> backups;

    static StorageAdviceFolders current();
};

// The four providers over this session's folders and the real du.
QFuture<std::optional<core::Advice>> downloadsAdvice();
QFuture<std::optional<core::Advice>> derivedDataAdvice();
QFuture<std::optional<core::Advice>> trashAdvice();
QFuture<std::optional<core::Advice>> deviceBackupsAdvice();

// The same over a given folder and measurement.
QFuture<std::optional<core::Advice>> downloadsAdvice(const std::optional<QString>& folder, AdviceMeasure measure);
QFuture<std::optional<core::Advice>> derivedDataAdvice(const std::optional<QString>& folder, AdviceMeasure measure);
QFuture<std::optional<core::Advice>> trashAdvice(const std::optional<QString>& folder, AdviceMeasure measure);
QFuture<std::optional<core::Advice>> deviceBackupsAdvice(const std::optional<QString>& folder, AdviceMeasure measure);

// One large Downloads item; no subtitle without a date.
core::AdviceRow downloadItemRow(const QUrl& url, std::uint64_t sizeBytes, const std::optional<QDateTime>& modified);
// "Downloaded today", else "Downloaded " + the age + " ago".
QString downloadedPhrase(const QDateTime& date);

} // namespace kestrova::storage
