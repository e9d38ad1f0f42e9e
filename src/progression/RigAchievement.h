#pragma once

#include "progression/RigStats.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kestrova::progression {

// A fixed milestone over the counters: paid once, when its test first holds.
struct RigAchievement {
    enum class Grade : int { bronze = 0, silver, gold };

    QString id; // also the key in RigProfile::unlocked
    QString title;
    QString detail;
    QString symbol;
    Grade grade = Grade::bronze;
    qint64 xp = 0;
    std::function<double(const RigStats&)> progress; // always within 0 to 1
    std::function<bool(const RigStats&)> isEarned;

    // The eighteen entries, in their fixed order; built once and shared.
    static const QList<RigAchievement>& catalogue();
    static const RigAchievement* find(const QString& id);
    // The section raw names that count for "cartographer": every section but the guide.
    static const QStringList& trackedSections();
};

std::optional<RigAchievement::Grade> rigGradeFromRaw(qint64 raw);

} // namespace kestrova::progression
