/*
 * Maps ranks, grades, scores and XP to the colours and texts the interface shows. The free
 * functions work on the typed enums and hold the mappings, and RigLooks offers them to QML by
 * checking a raw integer first and then forwarding. A number outside the enum ends in a neutral
 * look instead of reaching a cast. Nothing here keeps state of its own; fallback colours are read
 * from the theme at each call.
 */
#include "progression/RigPresentation.h"

#include "core/Formatters.h"
#include "ui/Theme.h"

#include <cmath>

namespace kestrova::progression {

QColor tierColor(RigTier tier) {
    switch (tier) {
    case RigTier::bronze: return QColor::fromRgbF(0.72f, 0.45f, 0.20f);
    case RigTier::silver: return QColor::fromRgbF(0.70f, 0.74f, 0.80f);
    case RigTier::gold: return QColor::fromRgbF(0.95f, 0.75f, 0.20f);
    case RigTier::platinum: return QColor::fromRgbF(0.45f, 0.85f, 0.85f);
    case RigTier::diamond: return QColor::fromRgbF(0.45f, 0.70f, 1.0f);
    case RigTier::champion: return QColor::fromRgbF(0.75f, 0.45f, 1.0f);
    case RigTier::orvel: return QColor::fromRgbF(1.0f, 0.42f, 0.35f);
    }
    return {};
}

// Grades borrow the colours of the three lowest tiers, so changing one of those tiers recolours
// its grade as well.
QColor gradeColor(RigAchievement::Grade grade) {
    switch (grade) {
    case RigAchievement::Grade::bronze: return tierColor(RigTier::bronze);
    case RigAchievement::Grade::silver: return tierColor(RigTier::silver);
    case RigAchievement::Grade::gold: return tierColor(RigTier::gold);
    }
    return {};
}

std::optional<qint64> roundedPoints(double composite) {
    if (!std::isfinite(composite)) return std::nullopt;
    // Rounding comes before the range check because the rounded value is the one that gets cast.
    const double rounded = core::roundHalfAwayFromZero(composite);
    // 2^63 is exactly representable; anything from it on (or below −2^63) has no signed 64-bit value.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return std::nullopt;
    return static_cast<qint64>(rounded);
}

QString pointsText(double composite, const QString& unit) {
    const auto points = roundedPoints(composite);
    if (!points) return QStringLiteral("—");
    return QString::number(*points) + QLatin1Char(' ') + unit;
}

QString levelTooltip(qint64 xp) {
    const RigLevel::Progress p = RigLevel::progress(xp);
    // At 150 XP the level spans 200 and 50 are done, leaving 150.
    const qint64 left = std::max<qint64>(0, p.span - p.into);
    return QStringLiteral("Level %1 · %2 XP to the next").arg(p.level).arg(left);
}

QColor RigLooks::tierColor(int tier) const {
    const auto t = rigTierFromRaw(tier);
    // The namespace is spelled out because the member of the same name hides the free function
    // inside this class.
    return t ? progression::tierColor(*t) : ui::Theme::instance().secondary();
}

QString RigLooks::tierTitle(int tier) const {
    const auto t = rigTierFromRaw(tier);
    return t ? title(*t) : QStringLiteral("Unranked");
}

QString RigLooks::tierSymbol(int tier) const {
    const auto t = rigTierFromRaw(tier);
    return t ? symbol(*t) : QStringLiteral("questionmark.circle");
}

QColor RigLooks::gradeColor(int grade) const {
    // The range is checked before the cast, so −1 for no grade takes the accent; the upper limit
    // follows the last grade, gold.
    if (grade < 0 || grade > static_cast<int>(RigAchievement::Grade::gold)) return ui::Theme::instance().cyan();
    return progression::gradeColor(static_cast<RigAchievement::Grade>(grade));
}

QString RigLooks::badgeLine(const QVariant& composite) const {
    if (!composite.isValid() || composite.isNull()) return QStringLiteral("Run a benchmark");
    return pointsText(composite.toDouble(), QStringLiteral("pts"));
}

QString RigLooks::revealLine(double composite) const { return pointsText(composite, QStringLiteral("points")); }

} // namespace kestrova::progression
