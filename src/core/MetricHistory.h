#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace kestrova::core {

// One chart bucket: the mean of the minute values inside it, or empty.
struct MetricBucket {
    double value = 0;
    bool empty = true;
    friend bool operator==(const MetricBucket&, const MetricBucket&) = default;
};

// One per-minute series: minute numbers (floor(seconds since 1970 / 60)), strictly ascending, each
// with a value rounded to one decimal, plus the samples of the minute still being gathered.
struct MetricHistory {
    std::vector<qint64> minutes;
    std::vector<double> values;
    std::optional<qint64> pendingMinute;
    double pendingSum = 0;
    qint64 pendingCount = 0;

    friend bool operator==(const MetricHistory&, const MetricHistory&) = default;

    static qint64 minuteNumber(const QDateTime& date);
    static qint64 minuteNumber(double secondsSince1970);
    // Halves away from zero: 12.25 gives 12.3, 12.75 gives 12.8.
    static double roundToTenth(double mean);

    // Non-finite samples are dropped without touching the pending minute.
    void add(double value, const QDateTime& date);
    // Closes the pending minute: stores its rounded mean and forgets the samples.
    void flushPending();
    // Stores the pending minute's mean so far but keeps gathering, so the minute's final value is the
    // mean of all its samples, the first included.
    void storePendingProvisionally();
    // Drops every minute before the minute of (now − keepSeconds); the pending minute stays.
    void prune(const QDateTime& now, double keepSeconds);
    // Makes a series read from a file what the other operations assume: minutes ascending without
    // repeats (the later of two entries wins), none after the minute of `now`, values finite and
    // within 0 to 100 percent.
    void restoreOrder(const QDateTime& now);

    // `count` buckets over the window that ends at `end`; the pending minute is not part of it.
    std::vector<MetricBucket> series(int count, const QDateTime& end, double windowSeconds) const;
    // Share of the window's minutes that hold a value, 0 to 1.
    double coverage(const QDateTime& end, double windowSeconds) const;

private:
    void store(qint64 minute, double value);
};

} // namespace kestrova::core
