#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::arcade {

// The level bar's fill: into ÷ span clamped to 0...1, and 0 for a span below 1.
double xpFill(double into, double span);

// A benchmark category's score row, on a dark panel. Categories are their raw names
// ("cpu", "memory", "disk", "gpu"); a score is absent before it is measured.
QString categoryTitle(const QString& category);
QString categorySymbol(const QString& category);
enum class ScoreBand { low, mid, high }; // below 600, below 1,400, from 1,400
ScoreBand scoreBand(double score);
double scoreFraction(std::optional<double> score);
QString scoreText(std::optional<double> score);
QString spokenScore(std::optional<double> score, bool isLive);
// "3/6" while fewer than all tests have run; empty once they have (and with no tests at all).
QString testCountText(int ran, int total);

// The same for QML; a score is a number, or undefined / null when absent.
class ArcadeRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE double xpFill(double into, double span) const { return arcade::xpFill(into, span); }
    Q_INVOKABLE QString categoryTitle(const QString& category) const { return arcade::categoryTitle(category); }
    Q_INVOKABLE QString categorySymbol(const QString& category) const { return arcade::categorySymbol(category); }
    // The symbol's and the meter's colour: the score's band, orange while measured, else white at 0.38.
    Q_INVOKABLE QColor stateTint(const QVariant& score, bool isLive) const;
    // The score text's colour: the score's band, else white at 0.66.
    Q_INVOKABLE QColor scoreTint(const QVariant& score) const;
    Q_INVOKABLE double scoreFraction(const QVariant& score) const;
    Q_INVOKABLE QString scoreText(const QVariant& score) const;
    Q_INVOKABLE QString spokenScore(const QVariant& score, bool isLive) const;
    Q_INVOKABLE QString testCountText(int ran, int total) const { return arcade::testCountText(ran, total); }
};

} // namespace kestrova::arcade
