#pragma once

#include <QString>
#include <optional>

namespace kestrova::aiusage {

// The user's spend budget; a limit of 0 or less means none.
struct AIBudget {
    double dailyLimit = 0;
    double monthlyLimit = 0;
    double warnFraction = 0.8; // clamped to 0.1...0.99 when evaluated

    enum class Period { day, month };
    static QString rawValue(Period period);

    struct Breach {
        Period period = Period::day;
        double spent = 0;
        double limit = 0;
        bool isOver = false;
        friend bool operator==(const Breach&, const Breach&) = default;
    };

    // The more severe of the day and month breaches, if either limit is near or over.
    std::optional<Breach> breach(double todaySpend, double monthSpend) const;

    friend bool operator==(const AIBudget&, const AIBudget&) = default;
};

} // namespace kestrova::aiusage
