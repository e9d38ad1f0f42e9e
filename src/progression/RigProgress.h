#pragma once

#include "benchmark/BenchmarkModel.h"
#include "progression/RigAchievement.h"
#include "progression/RigLevel.h"
#include "progression/RigObjectives.h"
#include "progression/RigProfile.h"

#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

namespace kestrova::progression {

enum class RigScanKind { cache, storage, optimize, apps };
QString rawValue(RigScanKind kind); // "cache", "storage", "optimize", "apps"
std::optional<RigScanKind> rigScanKindFromRaw(QStringView raw);

// One XP gain (achievement XP included); a new id each time, so two equal gains are two events.
struct RigAward {
    QUuid id;
    qint64 amount = 0;
    friend bool operator==(const RigAward&, const RigAward&) = default;
};

// A pending celebration card: an achievement unlocked (tinted by its grade), a new level or a new tier.
struct RigCelebration {
    QUuid id;
    QString title;
    QString detail;
    QString symbol;
    std::optional<RigAchievement::Grade> tint;
    friend bool operator==(const RigCelebration&, const RigCelebration&) = default;
};

// The one live owner of the progression record. It loads the record, counts the day's launch, pays XP,
// unlocks achievements, raises celebrations and saves the record a second after each change (one
// writer at a time, so the newest record is the one that stays; a pending save is written at quit).
// Main thread only; the clock is the platform Clock port and the calendar days are those of calendarZone().
class RigProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one progression engine is made by the services.")
    Q_PROPERTY(qint64 xp READ xp NOTIFY profileChanged)
    Q_PROPERTY(qint64 level READ level NOTIFY profileChanged)
    Q_PROPERTY(qint64 levelInto READ levelInto NOTIFY profileChanged)
    Q_PROPERTY(qint64 levelSpan READ levelSpan NOTIFY profileChanged)
    // The tier of the best composite (RigTier's raw value), −1 while there is none.
    Q_PROPERTY(int bestTier READ bestTier NOTIFY profileChanged)
    Q_PROPERTY(QVariantList celebrations READ celebrationList NOTIFY celebrationsChanged)
    Q_PROPERTY(QString lastAwardId READ lastAwardId NOTIFY lastAwardChanged)
    Q_PROPERTY(qint64 lastAwardAmount READ lastAwardAmount NOTIFY lastAwardChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    explicit RigProgress(QString storeURL, QObject* parent = nullptr);
    ~RigProgress() override; // writes a pending save

    // Reads the record (a missing file is a first launch; one that cannot be read is moved aside first,
    // so nothing is lost when the next save replaces it) and counts the day's launch.
    void load();
    // Pays `amount` XP (nothing for 0 or less), unlocks what the counters now earn, raises celebrations,
    // calls onMilestone when a celebration came of it, and schedules the save.
    void award(qint64 amount);
    void dismiss(const QUuid& id);
    Q_INVOKABLE void dismiss(const QString& id) { dismiss(QUuid::fromString(id)); }
    void scheduleSave();
    // Writes a pending save now, after any write already running (quit). True when nothing was pending
    // or the write succeeded.
    bool flushPendingSave();

    // Events.
    void recordReclaim(quint64 bytes, qint64 items);
    void recordRemoval(quint64 bytes, qint64 items, bool uninstalledApp);
    void recordBenchmark(std::optional<double> composite);
    void recordScan(RigScanKind kind);
    // A section by its raw value: the first visit is recorded and re-checks the achievements.
    void visitSection(const QString& section);
    static RigCelebration tierCelebration(RigTier tier);

    // Lowers a best composite that came from a run with an invalid reading; true when it changed.
    bool repairBestComposite(const QList<benchmark::BenchmarkRun>& history);
    static std::optional<double> correctedBestComposite(std::optional<double> best,
                                                        const QList<benchmark::BenchmarkRun>& history);

    // Callers that keep their own rules (memory freed, the Optimize board, alerts, the snapshot count)
    // change the counters here, then call award.
    RigProfile& profile() { return profile_; }
    const RigProfile& profile() const { return profile_; }
    const QList<RigCelebration>& celebrations() const { return celebrations_; }
    const std::optional<RigAward>& lastAward() const { return lastAward_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    const QSet<QString>& sectionsVisitedAtLaunch() const { return sectionsVisitedAtLaunch_; }
    // Whether load() has read the user's record; before it, nothing is known about past visits.
    bool isLoaded() const { return loaded_; }
    QString storeURL() const { return storeURL_; }

    // The start of the current calendar day, as a UTC instant.
    QDateTime today() const;
    // The day's objectives read the record for what was done today: sets `today` and the four day flags.
    void fillDayFlags(ObjectiveInputs& inputs) const;
    // The zone whose calendar days count: the system's zone at the moment asked (a laptop that travels
    // follows it), or the fallback where it has no data.
    QTimeZone calendarZone() const { return zone(); }
    // Tests pin the zone in place of the system's.
    void setTimeZone(QTimeZone zone) { timeZone_ = std::move(zone); }
    // Tests shorten the save delay (the program keeps one second) and watch the writes.
    void setSaveDelay(std::chrono::milliseconds delay) { saveTimer_.setInterval(delay); }
    using WriteFunction = std::function<bool(const RigProfile&, const QString&)>;
    void setWriteFunction(WriteFunction write) { write_ = std::move(write); }

    // The catalogue for the achievement tiles: id, title, detail, symbol, grade, xp, progress, unlocked.
    Q_INVOKABLE QVariantList achievements() const;

    std::function<void()> onMilestone;
    // Whether the last Optimize scan had suggestions (not saved).
    bool sawQuests = false;

    qint64 xp() const { return profile_.xp; }
    qint64 level() const { return profile_.level(); }
    qint64 levelInto() const { return RigLevel::progress(profile_.xp).into; }
    qint64 levelSpan() const { return RigLevel::progress(profile_.xp).span; }
    int bestTier() const;
    QVariantList celebrationList() const;
    QString lastAwardId() const { return lastAward_ ? lastAward_->id.toString(QUuid::WithoutBraces) : QString(); }
    qint64 lastAwardAmount() const { return lastAward_ ? lastAward_->amount : 0; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }

signals:
    void profileChanged();
    void celebrationsChanged();
    void lastAwardChanged();
    void lastErrorChanged();
    // A save finished (written or failed).
    void saved(bool ok);

private:
    void registerDay();
    QTimeZone zone() const;
    void grant(qint64 amount);
    void startWrite();
    void finishWrite(bool ok);
    void setLastError(std::optional<QString> error);
    bool canWrite() const;
    // Renames an unreadable record aside, or copies one that was read only in part.

    QString storeURL_;
    RigProfile profile_;
    QList<RigCelebration> celebrations_;
    std::optional<RigAward> lastAward_;
    std::optional<QString> lastError_;
    QSet<QString> sectionsVisitedAtLaunch_;
    bool loaded_ = false;
    std::optional<QTimeZone> timeZone_;
    QTimer saveTimer_;
    std::optional<RigProfile> pending_;
    WriteFunction write_ = &RigProfile::write;
    QThreadPool writer_; // one thread: writes run in the order they were started
    bool storeBlocked_ = false; // an unreadable file is there and could not be moved aside
};

} // namespace kestrova::progression
