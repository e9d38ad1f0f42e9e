#pragma once

#include "benchmark_views/BenchmarkComponents.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

namespace kestrova::benchmark_views {

// What the dark verdict card shows; the run summary decides every field, the card only lays them out.
struct VerdictCard {
    using Chip = benchmark_views::Chip;

    // The rank of a complete run; its date is its identity (a new date replays the reveal).
    struct Rank {
        TierMark tier;
        double value = 0;
        bool isPersonalBest = false;
        QDateTime id;

        // Floating-point comparison: a NaN value makes two ranks unequal.
        static bool equals(const Rank& a, const Rank& b) {
            return a.tier.raw == b.tier.raw && a.value == b.value && a.isPersonalBest == b.isPersonalBest && a.id == b.id;
        }
    };

    std::optional<QString> summary;
    QStringList warnings;
    std::optional<QString> error;
    std::optional<QString> scopeLabel;
    QList<Chip> chips;
    std::optional<Rank> rank;
    std::optional<QString> drift;

    // At most two warnings are shown.
    QStringList shownWarnings() const { return warnings.mid(0, 2); }
    bool showsSummaryBlock() const { return summary.has_value() || !warnings.isEmpty(); }
    // A rank hides the chips row.
    bool showsChipsRow() const { return !rank && (scopeLabel.has_value() || !chips.isEmpty()); }
    bool showsRankBlock() const { return rank.has_value() || scopeLabel.has_value() || !chips.isEmpty() || drift.has_value(); }
};

} // namespace kestrova::benchmark_views
