#pragma once

#include "benchmark/BenchmarkModel.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrova::benchmark_views {

using benchmark::BenchmarkCategory;
using benchmark::BenchmarkKind;
using benchmark::BenchmarkResult;
using benchmark::BenchmarkRun;
using benchmark::RunConditions;

// The colour a view paints a text or bar in, by meaning; the views map each to the kit's colour.
enum class Tint { secondary, accent, orange, green, red, yellow, blue };
QString tintName(Tint tint);

// 2000 fills every gauge and bar.
inline constexpr double fullScale = 2000;

QString categorySymbol(BenchmarkCategory category);
// "%.0f", or "—" when absent or not finite.
QString scoreText(std::optional<double> score);
// Absent secondary, under 600 orange, under 1400 accent, from 1400 green.
Tint scoreTint(std::optional<double> score);
// score ÷ 2000 clamped to 0…1; 0 without a score.
double scoreFraction(std::optional<double> score);

// The chip, the core layout and the memory (units of 1,024), joined by " · ".
QString machineLine(const RunConditions& conditions);

// One result row, as drawn.
struct ResultRowText {
    QString title;
    bool measured = false;
    QString value;                 // display value, or "Skipped"
    std::optional<QString> spread; // "±12.5%" when the spread is over 8 %
    QString score;
    Tint tint = Tint::secondary;
    double fraction = 0;
    QString description;
    bool descriptionSecondary = false; // a skipped row's reason reads stronger than a detail line
    QString tooltip;
};
ResultRowText resultRowText(const BenchmarkResult& result);
QString resultTooltip(const BenchmarkResult& result);

// The kinds a run of the chosen categories passes to the engine: the empty set (the whole suite) when
// all four are chosen.
QSet<BenchmarkKind> armKinds(const QSet<BenchmarkCategory>& selection);

// The charging card's texts.
QString stageTitle(const std::optional<QString>& currentStage);
QString stageCount(qsizetype finished, qint64 total);

struct Tile {
    QString title;
    QString value;
    QString detail;
    QString symbol;
    Tint tint = Tint::accent;
};
QList<Tile> scoreTiles(const BenchmarkRun& run);

struct Chip {
    QString text;
    Tint tint = Tint::secondary;
    friend bool operator==(const Chip&, const Chip&) = default;
};
// The outcome's chips in their fixed order; the age is written against `now`.
QList<Chip> resultChips(const BenchmarkRun& run, const QString& age);

bool coversEverything(const BenchmarkRun& run);
// The latest run's composite strictly above every earlier clean run's of the same coverage.
bool isPersonalBest(const BenchmarkRun& latest, const QList<BenchmarkRun>& history);

// History: the comparable runs' composites, oldest first, and the sentence on the newest.
QList<double> trendSamples(const QList<BenchmarkRun>& runs);
QString trendSentence(const QList<BenchmarkRun>& runs);
inline constexpr int historyLines = 8;
QString runsChip(qsizetype count);
// A run line's status chip: "Clean" green, else the first warning in orange.
Chip runLineChip(const BenchmarkRun& run);

QStringList footnoteParagraphs();

// The rank tier a composite reaches; the progression owns the tiers, this mirrors their bounds so the
// benchmark views can draw a tier mark without depending on the progression.
struct TierMark {
    int raw = 0;
    QString title;
    QColor color;
};
TierMark tierForComposite(double composite);

} // namespace kestrova::benchmark_views
