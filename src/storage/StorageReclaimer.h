#pragma once

#include "core/DiskUsage.h"
#include "storage/ReclaimEntry.h"
#include "storage/StorageLocation.h"
#include "ui/ActionOutcome.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::storage {

// What one trash pass did.
struct ReclaimTally {
    qint64 count = 0;
    quint64 bytes = 0;
    QStringList failures;
    QStringList refused;
};

// The review-and-trash engine of one storage location at a time: lists the location's top-level items
// with sizes and grades, and moves the ones the user confirmed to the Trash, each after the trash guard.
// It never deletes and never empties the Trash. Owned by the main thread; the asynchronous operations
// finish there.
class StorageReclaimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one reviewer is made by the services.")
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isTrashing READ isTrashing NOTIFY isTrashingChanged)
    Q_PROPERTY(QString lastMessage READ lastMessageText NOTIFY lastMessageChanged)
    Q_PROPERTY(bool trashedAnything READ trashedAnything NOTIFY trashedAnythingChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY lastResultChanged)
public:
    explicit StorageReclaimer(QObject* parent = nullptr);

    const std::optional<StorageLocation>& location() const { return location_; }
    void setLocation(std::optional<StorageLocation> location);
    const QList<ReclaimEntry>& entries() const { return entries_; }
    bool isScanning() const { return scanning_; }
    bool isTrashing() const { return trashing_; }
    const std::optional<QString>& lastMessage() const { return lastMessage_; }
    QString lastMessageText() const { return lastMessage_.value_or(QString()); }
    bool trashedAnything() const { return trashedAnything_; }
    ui::ActionOutcome lastResult() const { return lastResult_; }
    // The bytes of the entries ranked `rebuilds`.
    quint64 rebuildableBytes() const;

    QFuture<void> begin(const StorageLocation& location);
    QFuture<void> rescan();
    QFuture<void> trash(const QList<ReclaimEntry>& entries);
    void reset();

    // Bytes moved to the Trash and the number of items, told after every trash pass.
    std::function<void(quint64 bytes, qint64 items)> onReclaimed;

    // The parts of the work, public for tests: the listing away from the main thread, one entry, the
    // grade an entry gets now, the moves of one pass, and the message of a tally.
    static QFuture<QList<ReclaimEntry>> listEntries(const StorageLocation& location);
    static ReclaimEntry makeEntry(const QString& path, const core::DiskUsageTable& sizes,
                                  const StorageLocation& location, const QDateTime& now);
    static core::ReclaimVerdict grade(const QUrl& url, bool isDirectory, quint64 sizeBytes,
                                      const std::optional<QDateTime>& modified, const StorageLocation& location,
                                      const QDateTime& now);
    static ReclaimTally trashWorker(const QList<ReclaimEntry>& entries, const StorageLocation& location);
    static QString messageFor(const ReclaimTally& tally);

signals:
    void locationChanged();
    void entriesChanged();
    void isScanningChanged();
    void isTrashingChanged();
    void lastMessageChanged();
    void trashedAnythingChanged();
    void lastResultChanged();

private:
    void finishTrash(const ReclaimTally& tally);
    void setEntries(QList<ReclaimEntry> entries);
    void setScanning(bool v);
    void setTrashing(bool v);
    void setLastMessage(std::optional<QString> m);
    void setTrashedAnything(bool v);

    std::optional<StorageLocation> location_;
    QList<ReclaimEntry> entries_;
    bool scanning_ = false;
    bool trashing_ = false;
    std::optional<QString> lastMessage_;
    bool trashedAnything_ = false;
    ui::ActionOutcome lastResult_;
    qint64 scanToken_ = 0;
};

} // namespace kestrova::storage
