/*
 * Decides what the dashboard window shows and passes the user's actions on to the services through
 * hooks. The hooks settle a gate of agreement, welcome or dashboard, and only at the last are
 * section visits reported and changed refresh intervals turned into a new plan. The chosen section
 * lives in AppState and is read from there on each call, while the sidebar is built from the
 * search text. A hook may be absent, so each is tested before it is called.
 */
#include "app/dashboard/DashboardModel.h"

#include "app/AppState.h"
#include "app/LegalBlock.h"
#include "app/UserSettings.h"
#include "app/WindowBridge.h"
#include "app/dashboard/SectionPage.h"
#include "core/MonitorSurface.h"
#include "core/UserDefaults.h"

namespace kestrova::app {
namespace {

// The stored number wins, then the table's default, then 0 for an unknown key. Removing a stored
// 60 for diskRefreshInterval therefore still reads 60 and counts as no change.
double storedInterval(const core::UserDefaults& defaults, const QString& key) {
    if (auto value = defaults.doubleValue(key)) return *value;
    const auto setting = userSetting(key);
    return setting ? setting->defaultValue.toDouble() : 0.0;
}

} // namespace

// Each key needs a row in userSettings(), which supplies its value while nothing is stored.
const QStringList& DashboardModel::intervalKeys() {
    static const QStringList keys = {
        QStringLiteral("cpuRefreshInterval"),    QStringLiteral("networkRefreshInterval"),
        QStringLiteral("packetRefreshInterval"), QStringLiteral("streamRefreshInterval"),
        QStringLiteral("tokenRefreshInterval"),  QStringLiteral("diskRefreshInterval"),
        QStringLiteral("sensorRefreshInterval"), QStringLiteral("driveRefreshInterval"),
    };
    return keys;
}

DashboardModel::DashboardModel(AppState& state, core::UserDefaults& defaults, Hooks hooks, QObject* parent)
    : QObject(parent), state_(state), defaults_(defaults), hooks_(std::move(hooks)) {
    connect(&state_, &AppState::selectionChanged, this, &DashboardModel::onSelectionChanged);
    connect(&defaults_, &core::UserDefaults::changed, this, &DashboardModel::onSettingChanged);
    // This already calls the gate hooks, so whatever they capture must be ready before the model
    // is built.
    reevaluateGate();
}

void DashboardModel::reevaluateGate() {
    QString next;
    // The agreement comes first, even when the guided pass is also open. An absent hook counts as
    // passed, so a model without hooks goes straight to the dashboard.
    if (hooks_.isAccepted && !hooks_.isAccepted()) {
        next = QStringLiteral("agreement");
    } else if (hooks_.didGuidedPass && !hooks_.didGuidedPass()) {
        next = QStringLiteral("welcome");
    } else {
        next = QStringLiteral("dashboard");
    }
    // Callers may ask as often as they like: an unchanged gate emits nothing and leaves the
    // interval snapshot alone.
    if (next == gate_) return;
    gate_ = next;
    // The observers start afresh each time the dashboard appears: what changed meanwhile is not replayed.
    if (gate_ == QLatin1String("dashboard")) snapshotIntervals();
    emit gateChanged();
}

void DashboardModel::snapshotIntervals() {
    for (const QString& key : intervalKeys()) intervals_[key] = storedInterval(defaults_, key);
}

void DashboardModel::onSelectionChanged() {
    emit selectionChanged();
    // A section chosen behind the agreement or the welcome does not count as visited.
    if (gate_ == QLatin1String("dashboard") && hooks_.visitSection) hooks_.visitSection(selection());
}

// Writes made before the dashboard shows are skipped here, as the snapshot taken when it appears
// picks them up. After that, cpuRefreshInterval going from 3 to 5 applies the plan once, and
// writing 5 again does nothing.
void DashboardModel::onSettingChanged(const QString& key) {
    if (gate_ != QLatin1String("dashboard") || !intervalKeys().contains(key)) return;
    const double now = storedInterval(defaults_, key);
    // A write of the value already there is no change.
    if (intervals_.value(key) == now) return;
    // Recorded before the hook runs, so a repeated write of the same value during applyPlan stops
    // at the comparison above.
    intervals_[key] = now;
    if (hooks_.applyPlan) hooks_.applyPlan();
}

QString DashboardModel::selection() const { return state_.selection().rawValue(); }
QString DashboardModel::title() const { return state_.selection().title(); }
QString DashboardModel::subtitle() const { return state_.selection().subtitle(); }
QString DashboardModel::explanation() const { return state_.selection().explanation(); }
QString DashboardModel::surface() const { return surfaceFor(state_.selection()); }
QString DashboardModel::sectionView() const { return sectionViewFor(state_.selection()); }

QString DashboardModel::sectionViewFor(NavItem item) { return SectionPage::of(item).view; }
QString DashboardModel::page() const { return SectionPage::of(state_.selection()).component; }
QString DashboardModel::placeholderText() const { return placeholderFor(state_.selection()); }

// A section without a monitored surface gives an empty string.
QString DashboardModel::surfaceFor(NavItem item) {
    const auto& surface = SectionPage::of(item).surface;
    return surface ? core::toString(*surface) : QString();
}

QString DashboardModel::placeholderFor(NavItem item) {
    return QStringLiteral("%1 is not built yet.").arg(item.title());
}

QString DashboardModel::noMatchTextFor(const QString& query) {
    return QStringLiteral("Nothing matches \u201C") + query +
           QStringLiteral("\u201D. Kestrova reports on what this computer is doing and helps you free space "
                          "\u2014 it is not an antivirus or a repair tool.");
}

void DashboardModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    emit queryChanged();
}

// A query of spaces alone counts as no search and keeps the groups. sidebarRows() branches on
// these names, so they must change together.
QString DashboardModel::listMode() const {
    if (query_.trimmed().isEmpty()) return QStringLiteral("groups");
    return NavItem::matching(query_).isEmpty() ? QStringLiteral("none") : QStringLiteral("results");
}

// The "name" is the item's raw value, which rowIndex() compares and selectFromList() turns back
// into an item.
QVariantMap DashboardModel::row(NavItem item) {
    return {{QStringLiteral("name"), item.rawValue()},
            {QStringLiteral("title"), item.title()},
            {QStringLiteral("subtitle"), item.subtitle()},
            {QStringLiteral("symbol"), item.symbol()},
            {QStringLiteral("tint"), item.tint()}};
}

QVariantList DashboardModel::groups() const {
    QVariantList list;
    for (NavItem::Group group : NavItem::allGroups()) {
        QVariantList items;
        for (NavItem item : NavItem::items(group)) items.append(row(item));
        list.append(QVariantMap{{QStringLiteral("title"), NavItem::groupRawValue(group)},
                                {QStringLiteral("items"), items}});
    }
    return list;
}

QVariantList DashboardModel::results() const {
    QVariantList list;
    if (query_.trimmed().isEmpty()) return list;
    for (NavItem item : NavItem::matching(query_)) list.append(row(item));
    return list;
}

// Flattens the same content into one list, with "kind" telling the rows apart. Two groups of 3 and
// 2 items give 7 rows, as each group adds a header. A search drops the headers, and one without a
// match leaves a single "none" row holding the message.
QVariantList DashboardModel::sidebarRows() const {
    QVariantList rows;
    const QString mode = listMode();
    if (mode == QLatin1String("groups")) {
        for (NavItem::Group group : NavItem::allGroups()) {
            rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("header")},
                                    {QStringLiteral("title"), NavItem::groupRawValue(group)}});
            for (NavItem item : NavItem::items(group)) {
                QVariantMap line = row(item);
                line.insert(QStringLiteral("kind"), QStringLiteral("row"));
                rows.append(line);
            }
        }
    } else if (mode == QLatin1String("results")) {
        for (NavItem item : NavItem::matching(query_)) {
            QVariantMap line = row(item);
            line.insert(QStringLiteral("kind"), QStringLiteral("row"));
            rows.append(line);
        }
    } else {
        rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("none")},
                                {QStringLiteral("title"), noMatchText()}});
    }
    return rows;
}

// The index counts headers too: the first item of the first group is at 1, while the first search
// result is at 0. An item the search has filtered out gives -1.
int DashboardModel::rowIndex(const QString& name) const {
    const QVariantList rows = sidebarRows();
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap line = rows[i].toMap();
        if (line.value(QStringLiteral("kind")) == QLatin1String("row") && line.value(QStringLiteral("name")) == name)
            return i;
    }
    return -1;
}

// A document that fails to load gives an empty list, just as one without blocks does;
// legalDocumentLoads() tells them apart.
QVariantList DashboardModel::legalBlocks(const QString& name) const {
    QVariantList list;
    const auto text = LegalBlock::loadDocument(name);
    if (!text) return list;
    for (const LegalBlock& block : LegalBlock::parse(*text)) {
        // Any kind other than heading or bullet is passed on as a paragraph.
        const char* kind = block.kind == LegalBlock::Kind::heading   ? "heading"
                           : block.kind == LegalBlock::Kind::bullet ? "bullet"
                                                                    : "paragraph";
        list.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                                {QStringLiteral("text"), block.text}});
    }
    return list;
}

bool DashboardModel::legalDocumentLoads(const QString& name) const {
    return LegalBlock::loadDocument(name).has_value();
}

void DashboardModel::acceptAgreement() {
    if (hooks_.accept) hooks_.accept();
    // The gate moves on even if no signal follows the acceptance. If one does, the second
    // evaluation finds the same gate and stops.
    reevaluateGate();
}

// Nothing is stored: the agreement shows again at the next launch.
void DashboardModel::declineAndQuit() { WindowBridge::call(WindowBridge::shared().quit); }

QString DashboardModel::noMatchText() const { return noMatchTextFor(query_); }

bool DashboardModel::isLoading() const { return hooks_.isLoading && hooks_.isLoading(); }

void DashboardModel::selectFromList(const QString& name) {
    const auto item = NavItem::fromRawValue(name);
    // An unknown name selects the overview.
    state_.setSelection(item.value_or(NavItem::overview));
}

void DashboardModel::submitSearch() {
    if (query_.trimmed().isEmpty()) return;
    const auto matches = NavItem::matching(query_);
    // The first match is opened; without one the selection stays as it is.
    if (!matches.isEmpty()) state_.setSelection(matches.first());
}

void DashboardModel::refresh() {
    // A request made while loading is dropped, not queued.
    if (!isLoading() && hooks_.refresh) hooks_.refresh();
}

} // namespace kestrova::app
