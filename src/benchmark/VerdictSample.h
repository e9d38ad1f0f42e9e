/*
 * Compares one benchmark score with earlier ones and words the outcome. verdict() filters the
 * other samples, finds the best of them and sets the direction and percentage;
 * comparisonSentence() then turns that Verdict into text. Higher values count as better
 * throughout.
 */
#pragma once

#include "benchmark/FixedDecimals.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cmath>
#include <optional>

namespace kestrova::benchmark {

enum class VerdictDirection { above, below, matches };

// direction is absent when no comparison was made, and percent stays 0 for a match. comparedCount
// is filled even when the sample itself cannot be judged.
struct Verdict {
    bool isNewBest = false;
    double percent = 0;
    std::optional<VerdictDirection> direction;
    qint64 comparedCount = 0;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// One scored measurement reduced to what comparing it with others needs.
template <typename Coverage>
struct VerdictSample {
    // Also serves as the sample's identity: verdict() passes over every entry with the same date,
    // so a list may include the sample being judged.
    QDateTime date;
    double value = 0;
    bool isComparable = false;
    Coverage coverage{};

    friend bool operator==(const VerdictSample&, const VerdictSample&) = default;

    // Against the clean samples of the same coverage taken at another time; differences under 2 %
    // are noise.
    static Verdict verdict(const VerdictSample& sample, const QList<VerdictSample>& samples) {
        // Rejecting zero, negative and non-finite values also keeps best above zero for the
        // division below.
        auto usable = [](double v) { return std::isfinite(v) && v > 0; };
        Verdict out;
        double best = 0;
        for (const auto& other : samples) {
            if (other.date == sample.date || !other.isComparable || !(other.coverage == sample.coverage)) continue;
            if (!usable(other.value)) continue;
            ++out.comparedCount;
            best = std::max(best, other.value);
        }
        if (!usable(sample.value) || !sample.isComparable || out.comparedCount == 0) return out;
        // Signed distance from the best in percent: 110 against 100 gives 10, and 95 gives −5.
        const double delta = (sample.value - best) / best * 100;
        out.isNewBest = sample.value > best;
        // A score of 101 against 100 is a new best and still lands here, so isNewBest can be true
        // while the direction is a match.
        if (std::abs(delta) < 2) {
            out.direction = VerdictDirection::matches;
        } else if (delta < 0) {
            out.direction = VerdictDirection::below;
            out.percent = -delta;
        } else {
            out.direction = VerdictDirection::above;
            out.percent = delta;
        }
        return out;
    }

    static std::optional<QString> comparisonSentence(const QString& name, const Verdict& verdict) {
        if (!verdict.direction) return std::nullopt;
        switch (*verdict.direction) {
        case VerdictDirection::above:
            return fixedDecimals(verdict.percent, 0) + QStringLiteral("% above ") + name + QStringLiteral("'s previous best.");
        case VerdictDirection::below:
            return fixedDecimals(verdict.percent, 0) + QStringLiteral("% below ") + name + QStringLiteral("'s best.");
        case VerdictDirection::matches: return QStringLiteral("Matches ") + name + QStringLiteral("'s best, within noise.");
        }
        // Reached only by a value outside the three enumerators.
        return std::nullopt;
    }
};

// The name the views give this machine in comparison sentences.
inline QString thisComputerName() { return QStringLiteral("this computer"); }

} // namespace kestrova::benchmark
