/*
 * Turns an advisor engine's results into variant maps and strings that a QML page can bind to, and
 * carries out what the page's buttons ask for. groups() rebuilds its cards on each read and passes
 * on button labels without their actions; a click comes back as ids and a label, which perform()
 * looks up again in the engine's current advice. Trashing takes two steps through shared state:
 * perform() stores the items in pending_ and raises the confirming flag, then moveToTrash() takes
 * them out or cancelTrash() just lowers the flag. A finished move sets the message, signals, and
 * asks for a new scan.
 */
#include "alerts/AdvisorViewModel.h"

#include "core/Formatters.h"
#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "platform/FileManager.h"
#include "platform/Port.h"

#include <QLocale>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>

namespace kestrova::alerts {
namespace {

using core::Advice;
using core::AdviceAction;
using core::AdviceButton;
using core::AdviceCategory;

QString fileBytes(quint64 bytes) {
    // Sizes above the largest qint64 are capped there, so a huge unsigned count cannot turn
    // negative if it is converted to a signed one.
    return core::formatBytes(std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max())));
}

// The labels double as keys: perform() finds the action by comparing label text, so two buttons
// with the same label in one list would both run the first one's action.
QVariantList buttonsOf(const QList<AdviceButton>& buttons) {
    QVariantList out;
    for (const AdviceButton& b : buttons) out << QVariantMap{{"label", b.label}};
    return out;
}

// All three keys are inserted even without a verdict, so the page never reads an undefined value.
// hasVerdict is what tells a missing verdict apart, not the rank of 0.
void addVerdict(QVariantMap& map, const std::optional<core::ReclaimVerdict>& verdict) {
    map.insert("hasVerdict", verdict.has_value());
    map.insert("verdictRank", verdict ? int(verdict->rank) : 0);
    map.insert("verdictReason", verdict ? verdict->reason : QString());
}

QVariantMap cardOf(const Advice& a) {
    QVariantMap card{{"id", a.id},
                     {"icon", a.icon},
                     {"title", a.title},
                     {"detail", a.detail},
                     {"impactText", a.impactBytes ? fileBytes(*a.impactBytes) : a.impactLabel.value_or(QString())},
                     {"buttons", buttonsOf(a.buttons)}};
    addVerdict(card, a.verdict);
    QVariantList rows;
    for (const core::AdviceRow& r : a.rows) {
        QVariantMap row{{"id", r.id},
                        {"title", r.title},
                        {"subtitle", r.subtitle.value_or(QString())},
                        {"bytesText", r.bytes ? fileBytes(*r.bytes) : QString()},
                        {"buttons", buttonsOf(r.buttons)}};
        // Rows carry the same verdict keys as the card, so one delegate can read both.
        addVerdict(row, r.verdict);
        rows << row;
    }
    card.insert("rows", rows);
    return card;
}

} // namespace

AdvisorViewModel::AdvisorViewModel(QObject* parent) : QObject(parent) {}

void AdvisorViewModel::setEngine(AdvisorEngine* engine) {
    if (engine_ == engine) return;
    // The old engine must be cut off first, or its later changes would still signal this object's
    // properties.
    if (engine_) disconnect(engine_, nullptr, this, nullptr);
    engine_ = engine;
    if (engine_) {
        // These three signals share one outlet because groups, the button text, the summary and
        // the scan time all notify through contentChanged.
        for (auto signal : {&AdvisorEngine::advicesChanged, &AdvisorEngine::isScanningChanged,
                            &AdvisorEngine::lastScanChanged})
            connect(engine_, signal, this, &AdvisorViewModel::contentChanged);
        connect(engine_, &AdvisorEngine::lastResultChanged, this, &AdvisorViewModel::lastResultChanged);
    }
    // Everything read through the engine may differ now, also when it became null, so the bindings
    // are told at once instead of waiting for the next scan.
    emit engineChanged();
    emit contentChanged();
    emit lastResultChanged();
}

void AdvisorViewModel::setAppState(core::Navigation* appState) {
    if (appState_ == appState) return;
    appState_ = appState;
    emit appStateChanged();
}

void AdvisorViewModel::setProcessManager(core::ProcessManager* manager) {
    if (processManager_ == manager) return;
    processManager_ = manager;
    emit processManagerChanged();
}

QString AdvisorViewModel::headingOf(AdviceCategory c) {
    // Without a default label a compiler can warn when a category is added but not handled here; a
    // value outside the enumerators gives an empty heading.
    switch (c) {
    case AdviceCategory::storage: return QStringLiteral("Free Up Storage");
    case AdviceCategory::apps: return QStringLiteral("Apps You Haven't Used");
    case AdviceCategory::memory: return QStringLiteral("Reduce Memory Load");
    case AdviceCategory::longevity: return QStringLiteral("Longevity");
    }
    return {};
}

QString AdvisorViewModel::symbolOf(AdviceCategory c) {
    switch (c) {
    case AdviceCategory::storage: return QStringLiteral("internaldrive");
    case AdviceCategory::apps: return QStringLiteral("square.grid.3x3.slash");
    case AdviceCategory::memory: return QStringLiteral("memorychip");
    case AdviceCategory::longevity: return QStringLiteral("heart.text.square");
    }
    return {};
}

QString AdvisorViewModel::subtitleOf(AdviceCategory c) {
    switch (c) {
    case AdviceCategory::storage:
        return QStringLiteral("Reclaimable space, reviewed before anything moves — and everything goes to the "
                              "Trash, never straight to deletion.");
    case AdviceCategory::apps: return QStringLiteral("Based on when the desktop last recorded each app being opened.");
    case AdviceCategory::memory:
        return QStringLiteral("Apps holding a lot of memory while doing nothing. Quitting is a normal quit — they "
                              "can save first.");
    case AdviceCategory::longevity:
        return QStringLiteral("Habits and signals that affect how long this computer stays healthy.");
    }
    return {};
}

QVariantList AdvisorViewModel::groups() const {
    QVariantList out;
    if (!engine_) return out;
    // This list fixes the order of the groups on the page. A category missing from it would not be
    // shown at all, even if the engine had advice for it.
    for (AdviceCategory c : {AdviceCategory::storage, AdviceCategory::apps, AdviceCategory::memory,
                             AdviceCategory::longevity}) {
        QVariantList cards;
        for (const Advice& a : engine_->advices())
            if (a.category == c) cards << cardOf(a);
        // A category without advice gets no heading either.
        if (cards.isEmpty()) continue;
        out << QVariantMap{{"category", core::adviceCategoryName(c)},
                           {"heading", headingOf(c)},
                           {"symbol", symbolOf(c)},
                           {"subtitle", subtitleOf(c)},
                           {"cards", cards}};
    }
    return out;
}

QString AdvisorViewModel::scanButtonText() const {
    return engine_ && engine_->lastScan() ? QStringLiteral("Scan Again") : QStringLiteral("Scan");
}

QString AdvisorViewModel::reclaimableText() const {
    // Without an engine this formats zero bytes rather than returning an empty text.
    return fileBytes(engine_ ? engine_->reclaimableBytes() : 0) + QStringLiteral(" potentially reclaimable");
}

QString AdvisorViewModel::scannedText() const {
    if (!engine_ || !engine_->lastScan()) return {};
    // The time is shown in the local zone and the default locale's short format, without a date.
    return QStringLiteral("Scanned ") + QLocale().toString(engine_->lastScan()->toLocalTime().time(), QLocale::ShortFormat);
}

QString AdvisorViewModel::confirmTitle() const {
    const qsizetype n = pending_.size();
    // One pending item gives "Move 1 item to the Trash?", three give "Move 3 items to the Trash?".
    return QStringLiteral("Move ") + QString::number(n) + QStringLiteral(" item") +
           (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to the Trash?");
}

void AdvisorViewModel::appeared() {
    // The test is on the advice count, not on lastScan, so a scan that found nothing is asked for
    // again the next time the section appears.
    if (engine_ && engine_->adviceCount() == 0) engine_->scan();
}

void AdvisorViewModel::scan() {
    if (engine_) engine_->scan();
}

void AdvisorViewModel::perform(const QString& adviceId, const QString& rowId, const QString& label) {
    if (!engine_) return;
    for (const Advice& a : engine_->advices()) {
        if (a.id != adviceId) continue;
        const QList<AdviceButton>* buttons = &a.buttons;
        if (!rowId.isEmpty()) {
            // From here a null pointer means that the row was not found. An unknown row id then
            // does nothing, instead of falling back to the card's own buttons.
            buttons = nullptr;
            for (const core::AdviceRow& r : a.rows)
                if (r.id == rowId) buttons = &r.buttons;
        }
        if (!buttons) return;
        for (const AdviceButton& b : *buttons) {
            if (b.label == label) {
                perform(b.action);
                return;
            }
        }
    }
}

void AdvisorViewModel::perform(const AdviceAction& action) {
    // The visitor is instantiated for each alternative of the action, and if constexpr keeps only
    // the matching branch, so each branch can use its own type's fields.
    std::visit(
        [this](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, AdviceAction::OpenSection>) {
                if (appState_) appState_->setSelectionName(a.section);
            } else if constexpr (std::is_same_v<T, AdviceAction::Reveal>) {
                if (const auto failure = platform::port<platform::FileManager>().showItem(a.url)) setMessage(*failure);
            } else if constexpr (std::is_same_v<T, AdviceAction::Trash>) {
                // The items go in before the flag is raised, because confirmTitle is re-read on
                // that signal and counts pending_.
                pending_ = a.urls;
                setConfirming(true);
            } else if constexpr (std::is_same_v<T, AdviceAction::Quit>) {
                // Only the processes whose start time the scan read can be told from a later owner of the id.
                QList<core::ListedProcess> listed;
                // Ids and start times are paired by position and the loop ends with the shorter
                // list: three ids with two start times give two processes to quit.
                for (qsizetype i = 0; i < a.pids.size() && i < a.startTimes.size(); ++i)
                    listed.append({qint32(a.pids[i]), a.startTimes[i]});
                // An empty result from quit() means success. Starting from the already-quit text
                // covers the case where no process could be listed.
                std::optional<QString> failure = core::ProcessManager::kAlreadyQuit;
                if (processManager_ && !listed.isEmpty()) failure = processManager_->quit(listed, false);
                setMessage(failure ? *failure : QStringLiteral("Quit sent to ") + a.name + QStringLiteral("."));
            } else if constexpr (std::is_same_v<T, AdviceAction::Uninstall>) {
                if (!appState_) return;
                // The target is set before the selection, so code that reacts to the section
                // change already finds the app to uninstall.
                appState_->setUninstallTargetText(a.bundlePath);
                appState_->setSelectionName(QStringLiteral("uninstall"));
            }
        },
        action.value);
}

void AdvisorViewModel::moveToTrash() {
    // Taking the list out leaves pending_ empty, so a second call cannot move the same items
    // again. The background task captures its own copy and never touches this object's members.
    const QList<QUrl> urls = std::exchange(pending_, {});
    setConfirming(false);
    // The move finishes even when the page closes first; only the page's message goes with it.
    core::whenFinished(QtConcurrent::run(core::workPool(), [urls] { return trashAdviceItems(urls); }), this,
                       [this](AdviceTrashCounts counts) {
                           setMessage(trashOutcomeMessage(counts));
                           emit trashFinished();
                           // The current advice dates from before the move, so a new scan is
                           // requested. The engine may have been destroyed meanwhile, which the
                           // QPointer shows as null.
                           if (engine_) engine_->scan();
                       });
}

void AdvisorViewModel::cancelTrash() { setConfirming(false); }

void AdvisorViewModel::setMessage(const QString& text) {
    message_ = text;
    emit messageChanged();
}

void AdvisorViewModel::setConfirming(bool on) {
    // The signal goes out even when the flag stays the same: a second trash request during a
    // confirmation changes the item count, and confirmTitle has no other signal.
    confirming_ = on;
    emit confirmingTrashChanged();
}

void AdviceRowsModel::setTotal(int n) {
    if (n == total_) return;
    total_ = n;
    // One signal serves all the properties, since the shown count, the toggle and its text derive
    // from the same two values. With 5 rows collapsed, 3 are shown and the toggle reads "Show All
    // 5".
    emit changed();
}

void AdviceRowsModel::setExpanded(bool on) {
    if (on == expanded_) return;
    expanded_ = on;
    emit changed();
}

} // namespace kestrova::alerts
