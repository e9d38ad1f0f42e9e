/*
 * Turns the monitor's process list into display rows, filtered by the search text and marked with
 * the selection. New processes, a new search text and each click all end in rebuildRows(), which
 * replaces the rows and records the shown process ids in the same order. Clicks and keyboard steps
 * work on that recorded order, so range selection follows what is displayed. Selection, anchor and
 * cursor are kept as process ids, not row numbers, and so survive re-sorting between passes.
 */
#include "disks/DiskIOPageModel.h"

#include "core/Formatters.h"

#include <algorithm>

namespace kestrova::disks {

namespace {

QVariantList variants(const QList<double>& values) {
    QVariantList list;
    list.reserve(values.size());
    for (double v : values) list.append(v);
    return list;
}

// Case-insensitive containment as the locale compares letters, so "é" finds "É" and "ss" need not find "ß".
bool nameContains(const QString& name, const QString& needle) {
    if (name.contains(needle, Qt::CaseInsensitive)) return true;
    const QLocale locale;
    return locale.toLower(name).contains(locale.toLower(needle)) || locale.toUpper(name).contains(locale.toUpper(needle));
}

} // namespace

DiskIOPageModel::DiskIOPageModel(QObject* parent) : QObject(parent) { rows_.setKey(QStringLiteral("pid")); }

void DiskIOPageModel::setMonitor(DiskIOMonitor* monitor) {
    if (monitor == monitor_) return;
    // Without this the former monitor would go on triggering rebuilds here.
    if (monitor_) disconnect(monitor_, nullptr, this, nullptr);
    monitor_ = monitor;
    if (monitor_) {
        connect(monitor_, &DiskIOMonitor::processesChanged, this, &DiskIOPageModel::rebuildRows);
        connect(monitor_, &DiskIOMonitor::ratesChanged, this, &DiskIOPageModel::ratesChanged);
        connect(monitor_, &DiskIOMonitor::historyChanged, this, &DiskIOPageModel::historyChanged);
        connect(monitor_, &QObject::destroyed, this, [this] {
            rebuildRows();
            emit ratesChanged();
            emit historyChanged();
        });
    }
    emit monitorChanged();
    emit ratesChanged();
    emit historyChanged();
    rebuildRows();
}

void DiskIOPageModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    rebuildRows();
}

QString DiskIOPageModel::readRateText() const { return core::formatByteRate(monitor_ ? monitor_->totalReadRate() : 0); }
QString DiskIOPageModel::writeRateText() const {
    return core::formatByteRate(monitor_ ? monitor_->totalWriteRate() : 0);
}
QVariantList DiskIOPageModel::readHistory() const { return monitor_ ? variants(monitor_->readHistory()) : QVariantList(); }
QVariantList DiskIOPageModel::writeHistory() const {
    return monitor_ ? variants(monitor_->writeHistory()) : QVariantList();
}

QList<qint32> DiskIOPageModel::selection() const {
    // The set has no fixed order; sorting makes equal selections read the same.
    QList<qint32> list(selection_.begin(), selection_.end());
    std::sort(list.begin(), list.end());
    return list;
}

void DiskIOPageModel::click(qint32 pid, int modifiers) {
    // A range needs both ends among the shown rows; otherwise the click is handled as a Control or
    // plain one. With 10, 20, 30, 40 shown and the anchor at 30, Shift on 10 selects 10, 20 and
    // 30. The anchor stays, so another Shift click spans from 30 again.
    if (modifiers & Qt::ShiftModifier && anchor_ && shownPids_.contains(*anchor_) && shownPids_.contains(pid)) {
        qsizetype from = shownPids_.indexOf(*anchor_), to = shownPids_.indexOf(pid);
        if (from > to) std::swap(from, to);
        selection_.clear();
        for (qsizetype i = from; i <= to; ++i) selection_.insert(shownPids_.at(i));
    } else if (modifiers & Qt::ControlModifier) {
        // remove() returns false when the id was not selected, which makes this a toggle.
        if (!selection_.remove(pid)) selection_.insert(pid);
        anchor_ = pid;
    } else {
        selection_ = {pid};
        anchor_ = pid;
    }
    cursor_ = pid;
    emit selectionChanged();
    rebuildRows();
}

int DiskIOPageModel::step(int delta, int modifiers) {
    if (shownPids_.isEmpty()) return -1;
    const qsizetype size = shownPids_.size();
    // With no cursor among the shown rows, the start lies just outside the list: in five rows, a
    // step of 1 goes from -1 to row 0, and a step of -1 from 5 to row 4.
    const qsizetype from = cursor_ && shownPids_.contains(*cursor_) ? shownPids_.indexOf(*cursor_)
                           : delta > 0                           ? -1
                                                                 : size;
    // A step past either end stops at the last row there instead of wrapping round.
    const qsizetype at = std::clamp<qsizetype>(from + delta, 0, size - 1);
    // Shift alone is passed on, since Control would make each step toggle the row it lands on.
    click(shownPids_.at(at), (modifiers & Qt::ShiftModifier) ? Qt::ShiftModifier : Qt::NoModifier);
    return int(at);
}

QList<core::DiskIOProcess> DiskIOPageModel::visibleProcesses(const QList<core::DiskIOProcess>& processes,
                                                             const QString& searchText) {
    if (searchText.isEmpty()) return processes;
    QList<core::DiskIOProcess> shown;
    for (const core::DiskIOProcess& p : processes)
        if (nameContains(p.name, searchText) || QString::number(p.id).contains(searchText)) shown.append(p);
    return shown;
}

QVariantMap DiskIOPageModel::rowOf(const core::DiskIOProcess& p, bool selected) {
    return {
        {QStringLiteral("pid"), p.id},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("pidText"), QStringLiteral("(%1)").arg(p.id)},
        {QStringLiteral("bundleURL"), p.bundleUrlOrEmpty()},
        {QStringLiteral("readText"), core::formatByteRate(p.readRate)},
        {QStringLiteral("writeText"), core::formatByteRate(p.writeRate)},
        {QStringLiteral("totalReadText"), core::formatBytes(p.totalRead)},
        {QStringLiteral("totalWrittenText"), core::formatBytes(p.totalWritten)},
        {QStringLiteral("selected"), selected},
    };
}

void DiskIOPageModel::rebuildRows() {
    const QList<core::DiskIOProcess> shown =
        monitor_ ? visibleProcesses(monitor_->processes(), searchText_) : QList<core::DiskIOProcess>();
    QVariantList values;
    values.reserve(shown.size());
    // Refilled in step with the rows, so the index that step() returns is also the row's index.
    // Selected ids that are filtered out stay in the selection and show as selected when they
    // reappear.
    shownPids_.clear();
    shownPids_.reserve(shown.size());
    for (const core::DiskIOProcess& p : shown) {
        values.append(rowOf(p, selection_.contains(p.id)));
        shownPids_.append(p.id);
    }
    rows_.setValues(values);
}

} // namespace kestrova::disks
