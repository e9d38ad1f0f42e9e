#pragma once

#include "progression/RigAchievement.h"
#include "progression/RigLevel.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::progression {

// How a tier and an achievement grade are shown everywhere: colours in sRGB at full opacity.
QColor tierColor(RigTier tier);
QColor gradeColor(RigAchievement::Grade grade);
// A composite brought to the nearest whole number, halves away from zero; absent when it is not finite
// or does not fit a signed 64-bit integer (no text is defined for those, and they show as "—").
std::optional<qint64> roundedPoints(double composite);
// "1235 pts" on the badge, "1235 points" on the reveal; "—" for a composite that has no whole number.
QString pointsText(double composite, const QString& unit);
// "Level 2 · 150 XP to the next": the XP left in the level, never below 0.
QString levelTooltip(qint64 xp);

// The same for QML; a tier or grade is its raw value (an int), −1 for none.
class RigLooks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The tier's colour, or the theme's secondary colour without a tier.
    Q_INVOKABLE QColor tierColor(int tier) const;
    // "Unranked" and "questionmark.circle" without a tier.
    Q_INVOKABLE QString tierTitle(int tier) const;
    Q_INVOKABLE QString tierSymbol(int tier) const;
    // The grade's colour, or the arcade accent for a celebration without a grade.
    Q_INVOKABLE QColor gradeColor(int grade) const;
    // The badge's second line: "Run a benchmark" without a score, else "1235 pts".
    Q_INVOKABLE QString badgeLine(const QVariant& composite) const;
    Q_INVOKABLE QString revealLine(double composite) const;
};

} // namespace kestrova::progression
