/*
 * Keeps a list model of alert cards in step with an alert centre and runs the cards' actions. A
 * change in the centre's active alerts, a new centre or a new available height leads to sync(),
 * which edits the existing rows in place, so a card that stays keeps its expanded state and its
 * timer. Timed work hangs on small owner objects, one for each row and one for the notice, and
 * destroying the owner cancels the wait. Actions look the alert up in the centre by identifier,
 * and do not change the rows themselves.
 */
#include "alerts/AlertBannerModel.h"

#include "alerts/AlertCenter.h"
#include "platform/Port.h"
#include "ui/DelayScheduler.h"

#include <algorithm>
#include <cmath>

namespace kestrova::alerts {
using Kind = ResourceAlert::Mitigation::Kind;

double AlertBannerModel::cardWidthFor(double width) {
    if (!std::isfinite(width)) return 330;
    // A width of 300 gives 268, 200 is raised to 220 and 1000 is held at 330.
    return std::clamp(width - 32, 220.0, 330.0);
}

int AlertBannerModel::maxCardsFor(double height) {
    if (!std::isfinite(height)) return -1;
    // A height of 800 gives 768 / 190, so 4 cards; a height of 100 gives 0, which the next line
    // raises to 1. The upper cap keeps the conversion to int in range, as a larger double would be
    // undefined behaviour.
    const double cards = std::trunc((height - 32) / 190);
    return cards < 1 ? 1 : cards > 1e6 ? 1000000 : int(cards);
}

QString AlertBannerModel::overflowTextFor(qsizetype hidden) {
    // No text at all when nothing is hidden; one hidden alert reads "1 more warning", two read "2
    // more warnings".
    if (hidden <= 0) return {};
    return QString::asprintf("%lld", static_cast<long long>(hidden)) + QStringLiteral(" more warning") +
           (hidden == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" — snooze one above, or make the window taller.");
}

QString AlertBannerModel::symbolFor(ResourceAlert::Resource resource) {
    switch (resource) {
    case ResourceAlert::Resource::cpu: return QStringLiteral("cpu");
    case ResourceAlert::Resource::memory: return QStringLiteral("memorychip");
    case ResourceAlert::Resource::disk: return QStringLiteral("internaldrive");
    case ResourceAlert::Resource::swap: return QStringLiteral("arrow.down.doc");
    case ResourceAlert::Resource::aiSpend: return QStringLiteral("sparkle");
    case ResourceAlert::Resource::health: return QStringLiteral("stethoscope");
    }
    return {};
}

AlertBannerModel::AlertBannerModel(QObject* parent) : QAbstractListModel(parent) {}

AlertBannerModel::~AlertBannerModel() = default;

void AlertBannerModel::setAlerts(AlertCenter* alerts) {
    if (alerts == alerts_) return;
    // Only this one connection is dropped. On the first call the handle is still empty and the
    // disconnect does nothing.
    disconnect(alertsConnection_);
    alerts_ = alerts;
    if (alerts_) alertsConnection_ = connect(alerts_, &AlertCenter::activeChanged, this, &AlertBannerModel::sync);
    emit alertsChanged();
    // With a null centre this removes every card.
    sync();
}

void AlertBannerModel::setProcessManager(core::ProcessManager* manager) {
    if (manager == processManager_) return;
    processManager_ = manager;
    emit processManagerChanged();
}

void AlertBannerModel::setAvailableWidth(double width) {
    // NaN stands for an unknown size and never equals itself, so without the second test setting
    // an unknown width again would signal a change each time.
    if (width == width_ || (std::isnan(width) && std::isnan(width_))) return;
    width_ = width;
    emit layoutChanged();
}

void AlertBannerModel::setAvailableHeight(double height) {
    if (height == height_ || (std::isnan(height) && std::isnan(height_))) return;
    height_ = height;
    emit layoutChanged();
    // The height decides how many cards fit, so the rows must be recomputed; the width only
    // affects the size of a card.
    sync();
}

int AlertBannerModel::rowOf(const QString& alertId) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].alert.id == alertId) return int(i);
    return -1;
}

void AlertBannerModel::insertRow(int at, const ResourceAlert& alert) {
    beginInsertRows({}, at, at);
    Row row;
    row.alert = alert;
    // The pointer is taken before the row is moved into the vector. It stays valid, because moving
    // a unique_ptr does not move the object it owns.
    QObject* life = row.life.get();
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
    if (alert.severity == ResourceAlert::Severity::critical) return;
    // The card's life ends the wait when it leaves the screen or its identifier changes.
    const QString id = alert.id;
    // The wait remembers the identifier and not the row number, since other cards may be inserted,
    // removed or moved before it ends.
    platform::port<ui::DelayScheduler>().after(kCollapseSeconds, life, [this, id] { setExpanded(id, false); });
}

void AlertBannerModel::sync() {
    QList<ResourceAlert> all = alerts_ ? alerts_->active() : QList<ResourceAlert>{};
    const int limit = maxCards();
    QList<ResourceAlert> shown = limit < 0 ? all : all.mid(0, limit);

    // Cards whose alert is no longer shown go first; the rest are moved, changed or added in order.
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        const QString& id = rows_[size_t(i)].alert.id;
        if (std::none_of(shown.cbegin(), shown.cend(), [&id](const ResourceAlert& a) { return a.id == id; })) {
            beginRemoveRows({}, i, i);
            rows_.erase(rows_.begin() + i);
            endRemoveRows();
        }
    }
    // After step i, rows 0 to i match the first alerts of shown, given distinct identifiers. With
    // rows A, B, C and shown C, A, D: B is already gone, C moves from 1 to 0, A stays at 1, and D
    // is inserted at 2.
    for (int i = 0; i < int(shown.size()); ++i) {
        const ResourceAlert& alert = shown[i];
        const int at = rowOf(alert.id);
        if (at < 0) {
            insertRow(i, alert);
            continue;
        }
        if (at != i) {
            // A card found out of place is always further down, so the move goes upwards and i is
            // a valid destination both for Qt's call and after the erase. The row is moved whole,
            // with its timer's owner.
            beginMoveRows({}, at, at, {}, i);
            Row row = std::move(rows_[size_t(at)]);
            rows_.erase(rows_.begin() + at);
            rows_.insert(rows_.begin() + i, std::move(row));
            endMoveRows();
        }
        // Only cards whose content differs are announced; no roles are named, so views refresh all
        // of them.
        if (rows_[size_t(i)].alert != alert) {
            rows_[size_t(i)].alert = alert;
            emit dataChanged(index(i), index(i));
        }
    }
    emit countChanged();
    // Six active alerts with room for four leave two for this line.
    const QString overflow = overflowTextFor(all.size() - shown.size());
    if (overflow != overflowText_) {
        overflowText_ = overflow;
        emit overflowChanged();
    }
}

void AlertBannerModel::setExpanded(const QString& alertId, bool expanded) {
    const int row = rowOf(alertId);
    // The card may have gone or already be in the wanted state, for instance when the user
    // collapsed it before the timer did.
    if (row < 0 || rows_[size_t(row)].expanded == expanded) return;
    rows_[size_t(row)].expanded = expanded;
    emit dataChanged(index(row), index(row), {ExpandedRole});
}

void AlertBannerModel::act(const QString& alertId) {
    if (!alerts_) return;
    // The alert is held in a local copy, so the mitigation reference below stays valid while the
    // centre changes its own list.
    const std::optional<ResourceAlert> alert = alerts_->alert(alertId);
    if (!alert || !alert->mitigation) return;
    const ResourceAlert::Mitigation& m = *alert->mitigation;
    switch (m.kind) {
    case Kind::quitApp: {
        // The manager's guard decides: its protected names, pid 1 and below, this program, and a process
        // whose start time changed since it was listed.
        const std::optional<QString> failure =
            processManager_ ? processManager_->quit(m.processes, false)
                            : std::optional<QString>(QStringLiteral("Quitting is not available here."));
        // Snoozing can set off signals whose receivers destroy this model, so it is checked before
        // any member is used again. The snooze applies whether or not the quit succeeded.
        QPointer<AlertBannerModel> self = this;
        alerts_->snooze(*alert);
        if (!self) return;
        // A refused or failed quit is no remedy carried out: it earns nothing and says why.
        if (failure)
            setNotice(alert->title, *failure);
        else
            actioned();
        break;
    }
    case Kind::openSection:
        if (alerts_->onOpenSection) alerts_->onOpenSection(m.section);
        actioned();
        break;
    case Kind::restartApp:
        if (alerts_->onRestart) alerts_->onRestart();
        break;
    }
}

void AlertBannerModel::actioned() {
    // The centre is tested again because it may have gone since the caller's own check.
    if (alerts_ && alerts_->onActioned) alerts_->onActioned();
}

void AlertBannerModel::snooze(const QString& alertId) {
    if (!alerts_) return;
    if (const auto alert = alerts_->alert(alertId)) alerts_->snooze(*alert);
}

void AlertBannerModel::setNotice(const QString& title, const QString& text) {
    noticeTitle_ = title;
    notice_ = text;
    // Replacing the owner ends the previous notice's wait. Without this, a notice set 10 s after
    // another would vanish with the first one's timer, 2 s later, instead of staying its full 12
    // s.
    noticeLife_ = std::make_unique<QObject>();
    platform::port<ui::DelayScheduler>().after(kNoticeSeconds, noticeLife_.get(), [this] { dismissNotice(); });
    emit noticeChanged();
}

void AlertBannerModel::dismissNotice() {
    noticeLife_.reset();
    // Nothing is signalled when there was no notice to clear.
    if (notice_.isEmpty() && noticeTitle_.isEmpty()) return;
    noticeTitle_.clear();
    notice_.clear();
    emit noticeChanged();
}

// The list is flat: a valid parent is a card, and cards have no children.
int AlertBannerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant AlertBannerModel::data(const QModelIndex& index, int role) const {
    // This turns away invalid, foreign and out-of-range indexes, so the row lookup below stays
    // within the vector.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rows_[size_t(index.row())];
    const ResourceAlert& a = row.alert;
    switch (role) {
    case AlertIdRole: return a.id;
    case Qt::DisplayRole:
    case TitleRole: return a.title;
    case MessageRole: return a.message;
    case SuggestionRole: return a.suggestion;
    case ActionLabelRole: return a.actionLabel.value_or(QString());
    // A remedy without a caption has no button.
    case HasActionRole: return a.actionLabel.has_value();
    case CriticalRole: return a.severity == ResourceAlert::Severity::critical;
    case SymbolRole: return symbolFor(a.resource);
    case ExpandedRole: return row.expanded;
    default: return {};
    }
}

QHash<int, QByteArray> AlertBannerModel::roleNames() const {
    return {{AlertIdRole, "alertId"},         {TitleRole, "title"},       {MessageRole, "message"},
            {SuggestionRole, "suggestion"},   {ActionLabelRole, "actionLabel"}, {HasActionRole, "hasAction"},
            {CriticalRole, "critical"},       {SymbolRole, "symbol"},     {ExpandedRole, "expanded"}};
}

} // namespace kestrova::alerts
