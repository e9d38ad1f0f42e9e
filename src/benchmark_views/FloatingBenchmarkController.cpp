/*
 * Joins the stored settings, the fuse countdown and the engine's published state into the values
 * the floating panel binds to. Nearly all of them notify through one signal, changed, which
 * engineSaid emits and which also refreshes the chain and starts or stops its frame clock. An
 * armed fuse runs through the countdown to fuseEnded and startRun; the engine's answer then comes
 * back through runningChanged, which records the start time and clears the fuse. Code that alters
 * a field has to do so before it calls engineSaid, because the listeners connected here read the
 * fields while the signal is being delivered.
 */
#include "benchmark_views/FloatingBenchmarkController.h"

#include "benchmark_views/BenchRunSummary.h"
#include "benchmark_views/BenchmarkView.h"
#include "core/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {

namespace {

// The constructor's listener filters on these three keys. A further setting has to be added there
// too, or writing it would not refresh the page.
const QString scopeKey = QStringLiteral("floatingBenchmarkScope");
const QString fuseEnabledKey = QStringLiteral("floatingBenchmarkFuseEnabled");
const QString fuseSecondsKey = QStringLiteral("floatingBenchmarkFuseSeconds");

// An empty optional becomes an invalid QVariant, which QML reads as undefined, so a missing score
// stays distinct from a score of 0.
QVariant optionalNumber(std::optional<double> v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

FloatingBenchmarkController::FloatingBenchmarkController(QObject* parent)
    : FloatingBenchmarkController(core::UserDefaults::standard(), std::make_unique<QtFuseTimerSource>(),
                                  [] { return QDateTime::currentDateTimeUtc(); }, parent) {}

// The store is held by reference and must outlive this object. The countdown and the chain's model
// are children, so QObject deletes them.
FloatingBenchmarkController::FloatingBenchmarkController(core::UserDefaults& defaults,
                                                         std::unique_ptr<FuseTimerSource> fuseTimers,
                                                         std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(std::move(clock)),
      countdown_(new FuseCountdown(std::move(fuseTimers), this)), conduit_(new JobFlowModel(this)),
      conditions_([](double load) { return RunConditions::capture(load); }) {
    // Single-shot, so followFrameClock works out the delay afresh for each frame and a tick that
    // is no longer wanted simply isn't followed by another.
    frameClock_.setSingleShot(true);
    frameClock_.setTimerType(Qt::PreciseTimer);
    // A tick moves the chain without emitting changed; otherwise each frame would make QML read
    // all the page's bindings again.
    connect(&frameClock_, &QTimer::timeout, this, [this] {
        refreshConduit();
        followFrameClock();
    });
    connect(countdown_, &FuseCountdown::phaseChanged, this, &FloatingBenchmarkController::setPhase);
    connect(countdown_, &FuseCountdown::finished, this, &FloatingBenchmarkController::fuseEnded);
    // The setters below only write to the store and emit nothing. The signals come from here, so a
    // write made elsewhere refreshes the page in the same way. Both signals are needed: the
    // settings notify by settingsChanged, while values derived from them, such as scopes and
    // armTitle, notify by changed.
    connect(&defaults_, &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key != scopeKey && key != fuseEnabledKey && key != fuseSecondsKey) return;
        emit settingsChanged();
        engineSaid();
    });
    // Qt calls slots in the order they were connected. Connected here, these two run before any
    // listener that joins later, which therefore finds the chain up to date.
    connect(this, &FloatingBenchmarkController::changed, this, &FloatingBenchmarkController::refreshConduit);
    connect(this, &FloatingBenchmarkController::changed, this, &FloatingBenchmarkController::followFrameClock);
    refreshConduit();
}

// The countdown is a child, deleted by the QObject base only after this class's own members are
// gone, hence the explicit cut here.
FloatingBenchmarkController::~FloatingBenchmarkController() {
    frameClock_.stop();
    // The countdown's end must not reach a half-destroyed page.
    disconnect(countdown_, nullptr, this, nullptr);
}

void FloatingBenchmarkController::setEngine(benchmark::BenchmarkEngine* engine) {
    if (engine_ == engine) return;
    // Only the links made here are cut, by their handles. Left in place, the previous engine would
    // go on driving the page.
    for (const auto& link : engineLinks_) disconnect(link);
    engineLinks_.clear();
    engine_ = engine;
    // The hooks skip the engine's state as found: only later changes count.
    wasRunning_ = engine && engine->isRunning();
    // Read after engine_ is replaced, since stageResultCount asks the current engine. An engine
    // attached with 3 results therefore announces nothing until the number differs from 3.
    lastStageCount_ = stageResultCount();
    if (engine) {
        using E = benchmark::BenchmarkEngine;
        for (auto signal : {&E::progressChanged, &E::currentStageChanged, &E::stageTotalChanged, &E::latestChanged,
                            &E::historyChanged, &E::lastErrorChanged})
            engineLinks_.append(connect(engine, signal, this, &FloatingBenchmarkController::engineSaid));
        engineLinks_.append(connect(engine, &E::isRunningChanged, this, &FloatingBenchmarkController::runningChanged));
        // The stored count is replaced before anything is emitted, so a nested call compares with
        // the new number. Going from 3 results to 4 gives changed and then
        // stageResultsCountChanged(3, 4); a change that leaves 4 at 4 gives changed alone.
        engineLinks_.append(connect(engine, &E::stageResultsChanged, this, [this] {
            const int now = stageResultCount();
            const int before = std::exchange(lastStageCount_, now);
            engineSaid();
            if (now != before) emit stageResultsCountChanged(before, now);
        }));
    }
    emit engineChanged();
    refreshConditions();
    engineSaid();
}

void FloatingBenchmarkController::setMonitor(core::SystemMonitor* monitor) {
    if (monitor_ == monitor) return;
    monitor_ = monitor;
    disconnect(monitorLink_);
    // The load the pending line quotes follows each sample, as on the dashboard's page.
    if (monitor)
        monitorLink_ = connect(monitor, &core::SystemMonitor::snapshotChanged, this, &FloatingBenchmarkController::followLoad);
    emit monitorChanged();
    refreshConditions();
    engineSaid();
}

void FloatingBenchmarkController::setAppState(core::Navigation* state) {
    if (appState_ == state) return;
    appState_ = state;
    emit appStateChanged();
}

// smoothRouting depends on this flag, so the changed signal starts or stops the frame clock even
// in the middle of a countdown.
void FloatingBenchmarkController::setReduceMotion(bool on) {
    if (reduceMotion_ == on) return;
    reduceMotion_ = on;
    emit reduceMotionChanged();
    engineSaid();
}

// Leaving the screen ends a countdown but not a run: disarm does not touch the engine.
void FloatingBenchmarkController::setShowing(bool on) {
    if (showing_ == on) return;
    showing_ = on;
    emit showingChanged();
    if (on) {
        refreshConditions();
        loadHistoryIfNeeded();
        engineSaid();
    } else {
        disarm();
    }
}

// The source must be callable, as it is called at once and again whenever the conditions are
// refreshed.
void FloatingBenchmarkController::setConditionsSource(std::function<RunConditions(double)> source) {
    conditions_ = std::move(source);
    refreshConditions();
    engineSaid();
}

// Emits nothing itself; each caller follows it with engineSaid, so that summaryCard is read with
// the new conditions. Without a monitor the load counts as 0.
void FloatingBenchmarkController::refreshConditions() {
    const core::SystemMonitor* monitor = monitor_;
    pending_ = conditions_(monitor ? monitor->snapshot().totalCPU : 0);
}

void FloatingBenchmarkController::followLoad() {
    // Only the load: the machine's state is read again on the page's own occasions (it asks the system bus).
    const core::SystemMonitor* monitor = monitor_;
    pending_.preRunCPUPercent = monitor ? monitor->snapshot().totalCPU : 0;
    // Off screen the load is still stored but nothing is redrawn; setShowing publishes when the
    // page returns.
    if (showing_) engineSaid();
}

QString FloatingBenchmarkController::scopeRaw() const {
    return defaults_.stringValue(scopeKey).value_or(QStringLiteral("everything"));
}
// The scope is locked from arming to the end of the run, because startRun reads it from the store
// only once the countdown is over. The text is stored unchecked, and readers pass it through
// storedScope.
void FloatingBenchmarkController::setScopeRaw(const QString& raw) {
    if (isRunning() || isFusing() || raw == scopeRaw()) return;
    defaults_.setValue(scopeKey, raw);
}
bool FloatingBenchmarkController::fuseEnabled() const { return defaults_.boolValue(fuseEnabledKey).value_or(true); }
void FloatingBenchmarkController::setFuseEnabled(bool on) {
    if (on != fuseEnabled()) defaults_.setValue(fuseEnabledKey, on);
}
int FloatingBenchmarkController::fuseSeconds() const {
    const auto v = defaults_.integerValue(fuseSecondsKey).value_or(5);
    // The stored number has 64 bits, so it is bounded before narrowing to int: 3,000,000,000 gives
    // 1,000,000 rather than a wrapped value. Callers then turn the result into one of the offered
    // lengths with fuseLengthFor.
    return int(std::clamp<qint64>(v, -1'000'000, 1'000'000));
}
void FloatingBenchmarkController::setFuseSeconds(int seconds) {
    if (seconds != fuseSeconds()) defaults_.setValue(fuseSecondsKey, qint64(seconds));
}

QVariantList FloatingBenchmarkController::scopes() const {
    // Compares resolved scopes rather than stored text, so the marked entry is the scope startRun
    // would use.
    const auto current = storedScope(scopeRaw());
    QVariantList out;
    for (const auto scope : benchmark::allBenchmarkScopes)
        out.append(QVariantMap{{QStringLiteral("raw"), benchmark::rawValue(scope)},
                               {QStringLiteral("title"), scopeShortName(scope)},
                               {QStringLiteral("tooltip"), scopeTooltip(scope)},
                               {QStringLiteral("selected"), scope == current}});
    return out;
}

QVariantList FloatingBenchmarkController::lengths() const {
    // Resolved in the same way as in arm, so the marked length is the one a countdown would get.
    const auto current = fuseLengthFor(fuseSeconds());
    QVariantList out;
    for (const auto length : allBenchFuseLengths)
        out.append(QVariantMap{{QStringLiteral("seconds"), int(length)},
                               {QStringLiteral("label"), label(length)},
                               {QStringLiteral("tooltip"), fuseLengthTooltip(length)},
                               {QStringLiteral("selected"), length == current}});
    return out;
}

// Builds a new snapshot on each call. Without an engine only the scope and the fuse phase are
// filled in and the rest keeps its defaults. Methods that need several values take one snapshot,
// so that these agree with each other.
FloatingBenchmarkState FloatingBenchmarkController::state() const {
    FloatingBenchmarkState s;
    s.scope = storedScope(scopeRaw());
    s.fusePhase = phase_;
    if (!engine_) return s;
    s.running = engine_->isRunning();
    s.stageResults = engine_->stageResults();
    s.stageTotal = engine_->stageTotal();
    s.currentStage = engine_->currentStage();
    s.latest = engine_->latest();
    s.history = engine_->history();
    return s;
}

QString FloatingBenchmarkController::armTitleText() const {
    return benchmark_views::armTitle(fuseEnabled(), fuseLengthFor(fuseSeconds()), scopeTitle());
}

// The run is tested before the fuse, the reverse of readout. While both hold, the button offers
// stop although the readout still shows the countdown.
QString FloatingBenchmarkController::mainAction() const {
    if (isRunning()) return QStringLiteral("stop");
    return isFusing() ? QStringLiteral("cancel") : QStringLiteral("arm");
}

QString FloatingBenchmarkController::readout() const {
    // The fuse's figure wins even over a run, so a run started during the countdown shows it until reset.
    if (isFusing()) return QStringLiteral("countdown");
    if (isRunning()) return QStringLiteral("elapsed");
    return QStringLiteral("cost");
}

// Burning with 3 left gives "3". Burning with 0 left, or any other phase that isn't idle, gives
// "FULL"; idle gives an empty text.
QString FloatingBenchmarkController::countdownText() const {
    if (phase_.kind == BenchFusePhase::Kind::burning && phase_.left != 0) return QString::number(phase_.left);
    return isFusing() ? QStringLiteral("FULL") : QString();
}

QString FloatingBenchmarkController::routingLine() const {
    return QStringLiteral("Routing · ") + label(fuseLengthFor(fuseSeconds()));
}

// With a length of 5 s, a moment 2000 ms after arming gives 2000 / 1000 / 5 = 0.4. A moment before
// arming gives 0, and one 7 s after it gives 1.
double FloatingBenchmarkController::fuseProgress(const QDateTime& d) const {
    if (!fuseStartedAt_) return 0;
    const double length = double(int(fuseLengthFor(fuseSeconds())));
    return std::clamp(double(fuseStartedAt_->msecsTo(d)) / 1000.0 / length, 0.0, 1.0);
}

QVariant FloatingBenchmarkController::latestCompositeValue() const { return optionalNumber(state().latestComposite()); }
QVariant FloatingBenchmarkController::peakCompositeValue() const { return optionalNumber(state().peakComposite()); }
QVariant FloatingBenchmarkController::tierAccentValue() const {
    const auto accent = state().tierAccent();
    return accent ? QVariant(*accent) : QVariant();
}

// The counterpart of sections: this list is empty at rest and that one is empty otherwise, so the
// two never show together. Rows follow the order of the flow's nodes.
QVariantList FloatingBenchmarkController::liveRows() const {
    const auto s = state();
    QVariantList out;
    if (s.atRest()) return out;
    const auto results = s.displayedResults();
    const auto kinds = s.flowKinds();
    for (const auto& node : s.flow().nodes) {
        const auto c = node.section;
        const auto score = categoryScore(results, c);
        // A result whose value tests false is not counted as run. With four kinds in a category
        // and three results, one of them without a value, the row reads 2 of 4.
        const auto ran = std::count_if(results.begin(), results.end(),
                                       [c](const BenchmarkResult& r) { return benchmark::category(r.kind) == c && r.value; });
        const auto total = std::count_if(kinds.begin(), kinds.end(), [c](BenchmarkKind k) { return benchmark::category(k) == c; });
        out.append(QVariantMap{{QStringLiteral("key"), benchmark::rawValue(c)},
                               {QStringLiteral("category"), benchmark::rawValue(c)},
                               {QStringLiteral("score"), optionalNumber(score)},
                               {QStringLiteral("ran"), int(ran)},
                               {QStringLiteral("total"), int(total)},
                               {QStringLiteral("isLive"), node.state == FlowNodeState::measuring}});
    }
    return out;
}

// Missing texts become empty strings, while a missing summary or rank becomes an invalid QVariant,
// which QML can test as undefined.
QVariantMap FloatingBenchmarkController::summaryCard() const {
    const auto s = state();
    BenchRunSummary summary;
    if (const auto* run = s.shownRun()) summary.run = *run;
    summary.pending = pending_;
    summary.history = s.history;
    if (engine_) summary.error = engine_->lastError();
    const auto card = summary.card();
    QVariantList chips;
    for (const auto& chip : card.chips)
        chips.append(QVariantMap{{QStringLiteral("text"), chip.text}, {QStringLiteral("tint"), tintName(chip.tint)}});
    QVariant rank;
    if (card.rank)
        rank = QVariantMap{{QStringLiteral("key"), card.rank->id.toString(Qt::ISODateWithMs)},
                           {QStringLiteral("tier"), card.rank->tier.title},
                           {QStringLiteral("color"), card.rank->tier.color},
                           {QStringLiteral("tierRaw"), card.rank->tier.raw},
                           {QStringLiteral("composite"), scoreText(card.rank->value)},
                           {QStringLiteral("compositeValue"), card.rank->value},
                           {QStringLiteral("personalBest"), card.rank->isPersonalBest}};
    return {{QStringLiteral("summary"), card.summary ? QVariant(*card.summary) : QVariant()},
            {QStringLiteral("warnings"), card.shownWarnings()},
            {QStringLiteral("error"), card.error.value_or(QString())},
            {QStringLiteral("scopeLabel"), card.scopeLabel.value_or(QString())},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("rank"), rank},
            {QStringLiteral("drift"), card.drift.value_or(QString())}};
}

QVariantList FloatingBenchmarkController::sections() const {
    const auto s = state();
    if (!s.atRest()) return {};
    // The check above has ruled out a run or a fuse in progress, hence the fixed false for
    // running.
    return categorySectionMaps(s.displayedResults(), s.latest, false);
}

bool FloatingBenchmarkController::showHistory() const { return engine_ && engine_->history().size() >= 2; }
QString FloatingBenchmarkController::historyChip() const { return runsChip(engine_ ? engine_->history().size() : 0); }

QVariantList FloatingBenchmarkController::trendValues() const {
    QVariantList out;
    if (!engine_) return out;
    for (const double v : trendSamples(engine_->history())) out.append(v);
    return out;
}

QString FloatingBenchmarkController::trendSentence() const {
    // The namespace is required: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return engine_ ? benchmark_views::trendSentence(engine_->history()) : QString();
}

QVariantList FloatingBenchmarkController::historyRows() const {
    return engine_ ? historyRowMaps(engine_->history()) : QVariantList{};
}

// ---- actions and hooks

void FloatingBenchmarkController::arm() {
    // With the fuse switched off the run starts directly, and neither the phase nor the arming
    // time is ever set.
    if (!engine_ || isRunning() || isFusing()) return;
    if (!fuseEnabled()) {
        startRun();
        return;
    }
    const int seconds = int(fuseLengthFor(fuseSeconds()));
    // Set before the countdown starts, because its first phase arrives during the call below and
    // smoothRouting already needs the arming time then.
    fuseStartedAt_ = clock_();
    // The countdown publishes its first phase at once.
    countdown_->runFuseCountdown(seconds, reduceMotion_);
    engineSaid();
}

// Only asks the engine. The start time and the fuse's reset follow from isRunningChanged, so a run
// started elsewhere is treated alike.
void FloatingBenchmarkController::startRun() {
    if (!engine_) return;
    QSet<BenchmarkKind> kinds;
    // The scope as stored at this moment; the whole suite is the empty set.
    if (const auto scope = storedScope(scopeRaw()); scope != BenchmarkScope::everything)
        for (const auto kind : scopeKinds(scope)) kinds.insert(kind);
    engine_->run(kinds);
}

void FloatingBenchmarkController::setPhase(const BenchFusePhase& phase) {
    if (phase == phase_) return;
    phase_ = phase;
    engineSaid();
}

void FloatingBenchmarkController::fuseEnded(bool completed) {
    if (completed) {
        // The phase stays igniting until the run's start resets it.
        startRun();
        // Relies on the engine reporting that it runs by the time run returns; a later start would
        // find the fuse already cleared.
        if (!isRunning()) {
            // The engine refused (no engine, or it was already busy): nothing will reset the fuse.
            phase_ = BenchFusePhase::idle();
            fuseStartedAt_.reset();
            engineSaid();
        }
        return;
    }
    phase_ = BenchFusePhase::idle();
    fuseStartedAt_.reset();
    engineSaid();
}

void FloatingBenchmarkController::disarm() {
    countdown_->cancel();
    // If cancelling has already cleared the fuse through fuseEnded, this avoids a second changed.
    if (phase_.kind == BenchFusePhase::Kind::idle && !fuseStartedAt_) return;
    phase_ = BenchFusePhase::idle();
    fuseStartedAt_.reset();
    engineSaid();
}

void FloatingBenchmarkController::stop() {
    if (engine_ && engine_->cancellation()) engine_->cancelRun();
}

void FloatingBenchmarkController::runningChanged() {
    const bool running = isRunning();
    // A repeated notification with the same flag must not restart the elapsed time, so it only
    // refreshes the page.
    if (running == wasRunning_) {
        engineSaid();
        return;
    }
    wasRunning_ = running;
    if (running) {
        runStartedAt_ = clock_();
        // A run started here or anywhere else ends the countdown.
        countdown_->cancel();
        phase_ = BenchFusePhase::idle();
        fuseStartedAt_.reset();
    } else {
        runStartedAt_.reset();
    }
    refreshConditions();
    engineSaid();
}

void FloatingBenchmarkController::loadHistoryIfNeeded() {
    // A history that already holds runs is left alone, even when it was never loaded.
    if (engine_ && !engine_->historyLoaded() && engine_->history().isEmpty()) engine_->loadHistory();
}

void FloatingBenchmarkController::openBenchmark() {
    emit showMainRequested();
    if (appState_) appState_->setSelectionName(QStringLiteral("benchmark"));
}

QString FloatingBenchmarkController::elapsedAt(const QDateTime& now, const QDateTime& shownAt) const {
    // A recorded start wins: started at 10:00:00 and asked at 10:01:05, the span is 65 s whatever
    // shownAt says. With neither a start nor a valid shownAt, the span runs from now to now and is
    // zero.
    return elapsedText(runStartedAt_.value_or(shownAt.isValid() ? shownAt : now), now);
}

// Serves settings, fuse and monitor changes as well as the engine's.
void FloatingBenchmarkController::engineSaid() { emit changed(); }

void FloatingBenchmarkController::refreshConduit() {
    // Progress is taken from the injected clock, the same one that stamped the arming time, so the
    // two can be compared.
    const auto s = state();
    conduit_->setFlow(smoothRouting() ? s.routingFlow(fuseProgress(clock_())) : s.flow());
}

void FloatingBenchmarkController::followFrameClock() {
    const bool want = smoothRouting();
    // A pending frame is left to fire. Restarting it on each changed would push it back, and
    // frequent changes could hold the chain still. On a tick the single-shot timer is already
    // inactive, so the next frame is scheduled here.
    if (want && !frameClock_.isActive())
        frameClock_.start(untilNextBenchFrame(QDateTime::currentMSecsSinceEpoch()));
    else if (!want && frameClock_.isActive())
        frameClock_.stop();
}

} // namespace kestrova::benchmark_views
