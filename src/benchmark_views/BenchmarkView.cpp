/*
 * Feeds the benchmark page from the engine and the system monitor, handing QML plain maps, lists
 * and texts. Engine signals are all passed on as one `changed`, and the getters read the engine
 * again when called, so little is stored here beyond the category selection and the pending
 * conditions. Those conditions have a path of their own: they are captured in full on certain
 * occasions, follow the monitor's load in between, and signal only when their text changes. The
 * engine and the monitor may both be null, in which case getters give empty or zero answers.
 */
#include "benchmark_views/BenchmarkView.h"

#include "core/Formatters.h"

#include <QVariantMap>

namespace kestrova::benchmark_views {

namespace {

QVariantMap chipMap(const Chip& chip) {
    return {{QStringLiteral("text"), chip.text}, {QStringLiteral("tint"), tintName(chip.tint)}};
}

// QML receives an absent spread as an empty string, so it needs no separate test for a missing
// value.
QVariantMap rowMap(const BenchmarkResult& result) {
    const auto row = resultRowText(result);
    return {
        {QStringLiteral("key"), benchmark::rawValue(result.kind)},
        {QStringLiteral("title"), row.title},
        {QStringLiteral("measured"), row.measured},
        {QStringLiteral("value"), row.value},
        {QStringLiteral("spread"), row.spread.value_or(QString())},
        {QStringLiteral("score"), row.score},
        {QStringLiteral("tint"), tintName(row.tint)},
        {QStringLiteral("fraction"), row.fraction},
        {QStringLiteral("description"), row.description},
        {QStringLiteral("descriptionSecondary"), row.descriptionSecondary},
        {QStringLiteral("tooltip"), row.tooltip},
    };
}

} // namespace

// Groups results by category in the suite's fixed order, keeping the given order within each
// group. A category without results gets no section, so during a run the sections appear as their
// first results arrive.
QVariantList categorySectionMaps(const QList<BenchmarkResult>& results, const std::optional<BenchmarkRun>& latest,
                                 bool running) {
    QVariantList out;
    if (results.isEmpty()) return out;
    for (const auto category : benchmark::allBenchmarkCategories) {
        QVariantList rows;
        for (const auto& result : results)
            if (benchmark::category(result.kind) == category) rows.append(rowMap(result));
        if (rows.isEmpty()) continue;
        std::optional<double> score;
        // During a run `latest` is still an earlier run, so its category score is held back rather
        // than set beside the rows now coming in.
        if (!running && latest) score = latest->categoryScore(category);
        QString note;
        if (category == BenchmarkCategory::cpu && latest) note = latest->scalingNote();
        // The score is an empty string when absent or not finite, not the dash that scoreText
        // would give, so a heading can leave it out.
        out.append(QVariantMap{{QStringLiteral("key"), benchmark::rawValue(category)},
                               {QStringLiteral("title"), benchmark::title(category)},
                               {QStringLiteral("symbol"), categorySymbol(category)},
                               {QStringLiteral("score"), score && std::isfinite(*score) ? scoreText(score) : QString()},
                               {QStringLiteral("note"), note},
                               {QStringLiteral("rows"), rows}});
    }
    return out;
}

QVariantList historyRowMaps(const QList<BenchmarkRun>& runs) {
    QVariantList out;
    // mid() stops at the end of the list, so a history shorter than `historyLines` is taken whole.
    for (const auto& run : runs.mid(0, historyLines)) {
        const auto chip = runLineChip(run);
        out.append(QVariantMap{{QStringLiteral("key"), run.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("age"), core::formatRelativeTime(run.date)},
                               {QStringLiteral("composite"), scoreText(run.composite())},
                               {QStringLiteral("chip"), chip.text},
                               {QStringLiteral("chipTint"), tintName(chip.tint)},
                               {QStringLiteral("machine"), machineLine(run.conditions)}});
    }
    return out;
}

// All categories start selected, so the first run covers the whole suite unless the user narrows
// it. Conditions come from the real machine until setConditionsSource replaces the reader.
BenchmarkViewModel::BenchmarkViewModel(QObject* parent)
    : QObject(parent),
      selection_(benchmark::allBenchmarkCategories.begin(), benchmark::allBenchmarkCategories.end()),
      conditions_([](double load) { return RunConditions::capture(load); }) {}

void BenchmarkViewModel::setEngine(benchmark::BenchmarkEngine* engine) {
    if (engine_ == engine) return;
    // The old engine's links are cut one by one before the pointer changes; otherwise it would go
    // on triggering updates for an engine no longer shown.
    for (const auto& link : engineLinks_) disconnect(link);
    engineLinks_.clear();
    engine_ = engine;
    if (engine) {
        using E = benchmark::BenchmarkEngine;
        // One loop can connect them all only because these signals share a single member-pointer
        // type. A signal with other parameters would need its own connect.
        for (auto signal : {&E::isRunningChanged, &E::progressChanged, &E::currentStageChanged, &E::stageTotalChanged,
                            &E::stageResultsChanged, &E::latestChanged, &E::historyChanged, &E::lastErrorChanged})
            engineLinks_.append(connect(engine, signal, this, &BenchmarkViewModel::engineSaid));
        // A second link on the same signal reads the conditions again when a run starts and when
        // it ends. Qt calls slots in the order they were connected, so engineSaid runs first.
        engineLinks_.append(connect(engine, &E::isRunningChanged, this, &BenchmarkViewModel::refreshConditions));
    }
    emit engineChanged();
    // Both updates also happen when the engine is set to null, so the page drops what it showed of
    // the old one.
    refreshConditions();
    engineSaid();
}

void BenchmarkViewModel::setMonitor(core::SystemMonitor* monitor) {
    if (monitor_ == monitor) return;
    // This cuts every link from the old monitor to this object at once, so no list of connections
    // is kept as it is for the engine.
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = monitor;
    // The pre-run line follows the load as the monitor publishes it; the page asks for no samples itself.
    if (monitor) connect(monitor, &core::SystemMonitor::snapshotChanged, this, &BenchmarkViewModel::followLoad);
    emit monitorChanged();
    refreshConditions();
}

// The source is called at once, so it must hold a callable: an empty std::function would throw
// there.
void BenchmarkViewModel::setConditionsSource(std::function<RunConditions(double)> source) {
    conditions_ = std::move(source);
    refreshConditions();
}

void BenchmarkViewModel::engineSaid() { emit changed(); }

void BenchmarkViewModel::refreshConditions() {
    // The full capture replaces everything in `pending_`, including the load that followLoad last
    // wrote. Without a monitor the load counts as 0.
    pending_ = conditions_(monitor_ ? monitor_->snapshot().totalCPU : 0);
    publishConditions();
}

void BenchmarkViewModel::followLoad() {
    // Only the load moves with each sample; the machine's state is read again on the page's own occasions,
    // since reading the power source asks the system bus and waits for its answer.
    pending_.preRunCPUPercent = monitor_ ? monitor_->snapshot().totalCPU : 0;
    publishConditions();
}

void BenchmarkViewModel::publishConditions() {
    auto line = machineLine(pending_);
    auto warnings = pending_.warnings();
    // The comparison is on what the page shows, not on the raw load, so monitor samples that leave
    // the line and the warnings alone cause no signal. It has to precede the moves below, which
    // replace the old texts.
    if (line == conditionsLine_ && warnings == pendingWarnings_) return;
    conditionsLine_ = std::move(line);
    pendingWarnings_ = std::move(warnings);
    emit conditionsChanged();
}

void BenchmarkViewModel::setSelected(const QString& rawCategory, bool on) {
    const auto category = benchmark::benchmarkCategoryFromRaw(rawCategory);
    // Unknown names, changes during a run and repeated values are ignored without a signal.
    // Switching off the last category is allowed; arm() and armEnabled() then deal with the empty
    // selection.
    if (!category || isRunning() || selection_.contains(*category) == on) return;
    if (on) selection_.insert(*category);
    else selection_.remove(*category);
    emit changed();
}

// Unlike armKinds, this lists the kinds even when all categories are chosen, so an empty set here
// really means that nothing is selected.
QSet<BenchmarkKind> BenchmarkViewModel::selectedKinds() const {
    QSet<BenchmarkKind> out;
    for (const auto category : selection_)
        for (const auto kind : benchmark::kinds(category)) out.insert(kind);
    return out;
}

QList<BenchmarkResult> BenchmarkViewModel::displayedResults() const {
    if (!engine_) return {};
    // A running engine shows the results gathered so far, even if there are none yet, and the
    // previous run's results return only once it stops.
    if (engine_->isRunning()) return engine_->stageResults();
    return engine_->latest() ? engine_->latest()->results : QList<BenchmarkResult>{};
}

void BenchmarkViewModel::arm() {
    // The empty selection must stop here, because armKinds would turn it into the empty set and so
    // start the whole suite.
    if (!engine_ || engine_->isRunning() || selection_.isEmpty()) return;
    engine_->run(armKinds(selection_));
}

void BenchmarkViewModel::stop() {
    if (engine_) engine_->cancelRun();
}

void BenchmarkViewModel::loadHistoryOnAppear() {
    refreshConditions();
    // The conditions are read at each appearance, but the history is requested only while it is
    // neither loaded nor already holding runs.
    if (engine_ && !engine_->historyLoaded() && engine_->history().isEmpty()) engine_->loadHistory();
}

QVariantList BenchmarkViewModel::toggles() const {
    QVariantList out;
    // Walks the fixed category list and not the selection, since a QSet has no dependable order
    // and switched-off categories need a toggle too.
    for (const auto category : benchmark::allBenchmarkCategories) {
        out.append(QVariantMap{{QStringLiteral("key"), benchmark::rawValue(category)},
                               {QStringLiteral("title"), benchmark::title(category)},
                               {QStringLiteral("symbol"), categorySymbol(category)},
                               {QStringLiteral("on"), selection_.contains(category)}});
    }
    return out;
}

bool BenchmarkViewModel::isRunning() const { return engine_ && engine_->isRunning(); }

QString BenchmarkViewModel::armTitle() const {
    if (isRunning()) return QStringLiteral("Stop");
    return engine_ && engine_->latest() ? QStringLiteral("Arm again") : QStringLiteral("Arm the suite");
}

// The same button stops a run, so it stays enabled while one is under way, whatever the selection.
bool BenchmarkViewModel::armEnabled() const { return engine_ && (isRunning() || !selection_.isEmpty()); }

QString BenchmarkViewModel::stageTitle() const {
    // The namespace has to be spelled out: inside the class the plain name finds this method and
    // hides the free function.
    return benchmark_views::stageTitle(engine_ ? engine_->currentStage() : std::nullopt);
}

QString BenchmarkViewModel::stageCount() const {
    return benchmark_views::stageCount(engine_ ? engine_->stageResults().size() : 0, engine_ ? engine_->stageTotal() : 0);
}

QString BenchmarkViewModel::progressText() const { return core::formatShare(progress()); }
double BenchmarkViewModel::progress() const { return engine_ ? engine_->progress() : 0; }
// Gives 0 until the engine knows its total, whereas stageCount shows a total of 1 in that state.
int BenchmarkViewModel::segments() const { return engine_ && engine_->stageTotal() >= 1 ? int(engine_->stageTotal()) : 0; }
int BenchmarkViewModel::finishedCount() const { return engine_ ? int(engine_->stageResults().size()) : 0; }
QString BenchmarkViewModel::errorText() const { return engine_ ? engine_->lastErrorText() : QString(); }

// The latest run stays in the engine while a new one is under way, so the outcome is hidden by the
// running test and not by a missing run.
bool BenchmarkViewModel::showOutcome() const { return engine_ && engine_->latest() && !engine_->isRunning(); }

bool BenchmarkViewModel::showRank() const {
    return showOutcome() && coversEverything(*engine_->latest()) && engine_->latest()->composite();
}

bool BenchmarkViewModel::isPersonalBest() const {
    return engine_ && engine_->latest() && benchmark_views::isPersonalBest(*engine_->latest(), engine_->history());
}

QVariantMap BenchmarkViewModel::rank() const {
    // showRank has already checked the engine, the latest run and its composite, so the
    // dereferences below depend on this line.
    if (!showRank()) return {};
    const auto& run = *engine_->latest();
    const auto tier = tierForComposite(*run.composite());
    // The key is the run's date to the millisecond, so a new run gets a different key even if it
    // reaches the same tier and score.
    return {{QStringLiteral("key"), run.date.toString(Qt::ISODateWithMs)},
            {QStringLiteral("tier"), tier.title},
            {QStringLiteral("tierRaw"), tier.raw},
            {QStringLiteral("color"), tier.color},
            {QStringLiteral("composite"), scoreText(run.composite())},
            {QStringLiteral("compositeValue"), *run.composite()},
            {QStringLiteral("personalBest"), isPersonalBest()}};
}

QVariantList BenchmarkViewModel::tiles() const {
    QVariantList out;
    if (!showOutcome()) return out;
    for (const auto& tile : scoreTiles(*engine_->latest())) {
        // The title doubles as the key, which works because the four tile titles differ.
        out.append(QVariantMap{{QStringLiteral("key"), tile.title},
                               {QStringLiteral("title"), tile.title},
                               {QStringLiteral("value"), tile.value},
                               {QStringLiteral("detail"), tile.detail},
                               {QStringLiteral("symbol"), tile.symbol},
                               {QStringLiteral("tint"), tintName(tile.tint)}});
    }
    return out;
}

QVariantList BenchmarkViewModel::chips() const {
    QVariantList out;
    if (!showOutcome()) return out;
    const auto& run = *engine_->latest();
    // The age is worked out when the chips are read, so it stays as it was until they are read
    // again.
    for (const auto& chip : resultChips(run, core::formatRelativeTime(run.date))) out.append(chipMap(chip));
    return out;
}

QStringList BenchmarkViewModel::runWarnings() const {
    return showOutcome() ? engine_->latest()->conditions.warnings() : QStringList{};
}

QVariantList BenchmarkViewModel::sections() const {
    if (!engine_) return {};
    return categorySectionMaps(displayedResults(), engine_->latest(), isRunning());
}

// This counts all runs, while the trend uses comparable ones only. The section can therefore show
// with an empty trend sentence when fewer than two runs are comparable.
bool BenchmarkViewModel::showHistory() const { return engine_ && engine_->history().size() >= 2; }
QString BenchmarkViewModel::historyChip() const { return runsChip(engine_ ? engine_->history().size() : 0); }

QVariantList BenchmarkViewModel::trendValues() const {
    QVariantList out;
    if (!engine_) return out;
    for (const double v : trendSamples(engine_->history())) out.append(v);
    return out;
}

QString BenchmarkViewModel::trendSentence() const {
    return engine_ ? benchmark_views::trendSentence(engine_->history()) : QString();
}

QVariantList BenchmarkViewModel::historyRows() const {
    return engine_ ? historyRowMaps(engine_->history()) : QVariantList{};
}

} // namespace kestrova::benchmark_views
