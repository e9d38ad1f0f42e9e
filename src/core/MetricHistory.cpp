/*
 * Keeps one averaged value per minute in two parallel vectors, minutes and values, sorted by
 * minute without duplicates. add() gathers readings in the pending fields until one arrives for
 * another minute, and store() then files the rounded mean. series() and coverage() see stored
 * minutes only, so the pending one counts after flushPending() or storePendingProvisionally(). The
 * lookups are binary searches, so vectors filled from elsewhere must go through restoreOrder()
 * first.
 */
#include "core/MetricHistory.h"

#include <algorithm>
#include <cmath>

namespace kestrova::core {
namespace {

double secondsOf(const QDateTime& date) { return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0; }

} // namespace

qint64 MetricHistory::minuteNumber(const QDateTime& date) {
    // Exact integer floor, also before 1970.
    const qint64 ms = date.toMSecsSinceEpoch();
    qint64 q = ms / 60000;
    // Division truncates toward zero, so -1 ms would land in minute 0; the correction puts it in
    // minute -1.
    if (ms % 60000 < 0) --q;
    return q;
}

qint64 MetricHistory::minuteNumber(double secondsSince1970) {
    return static_cast<qint64>(std::floor(secondsSince1970 / 60.0));
}

double MetricHistory::roundToTenth(double mean) {
    const double scaled = mean * 10;
    // Rounds halves away from zero: 12.25 scales to 122.5 and gives 12.3. The constant is the
    // double just below 0.5, because adding 0.5 itself could carry a value just under a half up to
    // the next integer.
    return std::trunc(scaled + std::copysign(0.49999999999999994, scaled)) / 10;
}

void MetricHistory::add(double value, const QDateTime& date) {
    if (!std::isfinite(value)) return;
    const qint64 m = minuteNumber(date);
    // Any other minute flushes, an earlier one included, as after the clock is set back; store()
    // then finds the right place.
    if (pendingMinute && *pendingMinute != m) flushPending();
    pendingMinute = m;
    pendingSum += value;
    ++pendingCount;
}

void MetricHistory::store(qint64 m, double v) {
    if (!minutes.empty() && minutes.back() >= m) {
        const auto it = std::lower_bound(minutes.begin(), minutes.end(), m);
        const auto pos = it - minutes.begin();
        if (it != minutes.end() && *it == m) {
            // Replacing rather than adding is what lets a provisional mean be overwritten by the
            // final one.
            values[static_cast<size_t>(pos)] = v;
        } else {
            minutes.insert(it, m);
            values.insert(values.begin() + pos, v);
        }
        return;
    }
    minutes.push_back(m);
    values.push_back(v);
}

void MetricHistory::flushPending() {
    if (!pendingMinute || pendingCount < 1) return;
    store(*pendingMinute, roundToTenth(pendingSum / static_cast<double>(pendingCount)));
    pendingMinute.reset();
    pendingSum = 0;
    pendingCount = 0;
}

// Leaves the pending sum in place, so the mean can still grow: 10 and 20 are stored as 15, and a
// later 60 in that minute makes it 30.
void MetricHistory::storePendingProvisionally() {
    if (!pendingMinute || pendingCount < 1) return;
    store(*pendingMinute, roundToTenth(pendingSum / static_cast<double>(pendingCount)));
}

void MetricHistory::prune(const QDateTime& now, double keepSeconds) {
    // The cutoff minute itself is kept: an hour back from minute 100.5 is 40.5, so minute 40
    // stays.
    const qint64 cutoff = minuteNumber(secondsOf(now) - keepSeconds);
    const auto it = std::lower_bound(minutes.begin(), minutes.end(), cutoff);
    const auto drop = it - minutes.begin();
    minutes.erase(minutes.begin(), it);
    values.erase(values.begin(), values.begin() + drop);
}

void MetricHistory::restoreOrder(const QDateTime& now) {
    const qint64 latest = minuteNumber(now);
    std::vector<std::pair<qint64, double>> entries;
    entries.reserve(std::min(minutes.size(), values.size()));
    for (size_t i = 0; i < minutes.size() && i < values.size(); ++i)
        if (minutes[i] <= latest && std::isfinite(values[i])) entries.emplace_back(minutes[i], std::clamp(values[i], 0.0, 100.0));
    // Stable, so that of two entries for one minute the later one in the file is the one kept.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    minutes.clear();
    values.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Skips all but the last entry of a run with equal minutes.
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
        minutes.push_back(entries[i].first);
        values.push_back(entries[i].second);
    }
}

std::vector<MetricBucket> MetricHistory::series(int count, const QDateTime& end, double window) const {
    // Written as a negation so that a NaN window is refused as well.
    if (count <= 0 || !(window > 0)) return {};
    const double endT = secondsOf(end);
    const double startT = endT - window;
    const qint64 startMinute = minuteNumber(startT);
    const double width = window / count;
    std::vector<double> sums(static_cast<size_t>(count), 0);
    std::vector<qint64> counts(static_cast<size_t>(count), 0);
    auto i = static_cast<size_t>(std::lower_bound(minutes.begin(), minutes.end(), startMinute) - minutes.begin());
    for (; i < minutes.size() && i < values.size(); ++i) {
        const double t = static_cast<double>(minutes[i]) * 60;
        if (t > endT) break;
        if (t < startT) continue; // began before the window
        // A minute starting exactly at the end would get index `count`; with 60 buckets over 3600
        // seconds, 3600 / 60 is 60 and is held to 59.
        const auto b = std::min<qint64>(count - 1, static_cast<qint64>((t - startT) / width));
        sums[static_cast<size_t>(b)] += values[i];
        ++counts[static_cast<size_t>(b)];
    }
    std::vector<MetricBucket> out(static_cast<size_t>(count));
    for (size_t b = 0; b < out.size(); ++b)
        if (counts[b] > 0) out[b] = {sums[b] / static_cast<double>(counts[b]), false};
    return out;
}

double MetricHistory::coverage(const QDateTime& end, double window) const {
    if (!(window > 0)) return 0;
    const qint64 endMinute = minuteNumber(end);
    const qint64 startMinute = minuteNumber(secondsOf(end) - window);
    // At least 1, so a window within a single minute does not divide by zero.
    const qint64 span = std::max<qint64>(1, endMinute - startMinute);
    const auto first = std::lower_bound(minutes.begin(), minutes.end(), startMinute);
    const auto last = std::upper_bound(first, minutes.end(), endMinute);
    const auto n = static_cast<double>(last - first);
    // Both end minutes are counted, so an hour can hold 61 entries against a span of 60; the cap
    // keeps the share at 1.
    return std::min(1.0, n / static_cast<double>(span));
}

} // namespace kestrova::core
