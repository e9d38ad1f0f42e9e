/*
 * Turns the tracer's apps, totals and restricted count into the strings and maps the views bind
 * to. The setters here and the tracer's own signals end in `changed`, and the slot connected in
 * the constructor answers it by building all rows again and handing them to `rowModel_`. A setter
 * given the value it already holds returns early, which also saves that rebuild. The row builders
 * are static and read only their arguments, so the same apps, totals and unfolded ids give the
 * same rows.
 */
#include "tracer/TracerSectionModel.h"

#include "core/Formatters.h"
#include "core/Plural.h"
#include "tracer/FlowCanvasGeometry.h"
#include "tracer/FlowTracer.h"

#include <algorithm>
#include <cmath>

namespace kestrova::tracer {

TracerSectionModel::TracerSectionModel(QObject* parent) : QObject(parent) {
    // Rows are told apart by their "key" entry. `listRows` and `appRow` prefix it with "header:"
    // or "app:", so an app id that happens to equal a group title still gets a key of its own.
    rowModel_.setKey(QStringLiteral("key"));
    // Must be connected before the emit at the end of the constructor, or the row model would stay
    // empty until the first later change.
    connect(this, &TracerSectionModel::changed, this, [this] {
        QVariantList next = rows();
        // Stamped rows are compared by two hashes, not field by field through every process line.
        for (QVariant& row : next) row = ui::KeyedListModel::stamped(row.toMap());
        rowModel_.setValues(next);
    });
    // Fills the model at once: with no tracer yet, it gets a lone "Flowing Now" header with count
    // 0.
    emit changed();
}

// Null is accepted and puts the section back to waiting. The tracer is held by a QPointer, so it
// is not owned here and reads as null once destroyed.
void TracerSectionModel::setTracer(FlowTracer* tracer) {
    if (tracer_ == tracer) return;
    // Without this, a tracer that was replaced would go on triggering rebuilds for figures that
    // are no longer shown.
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    tracer_ = tracer;
    if (tracer_) {
        connections_.append(connect(tracer_, &FlowTracer::appsChanged, this, &TracerSectionModel::changed));
        connections_.append(connect(tracer_, &FlowTracer::restrictedCountChanged, this, &TracerSectionModel::changed));
    }
    // Both signals come after `tracer_` and its connections are in place, because the slots they
    // run read the new tracer.
    emit tracerChanged();
    emit changed();
}

// The lists are compared in order, so the same ids in another order count as a change. `changed`
// follows because the process lines are part of the rows.
void TracerSectionModel::setUnfolded(const QStringList& ids) {
    if (unfolded_ == ids) return;
    unfolded_ = ids;
    emit unfoldedChanged();
    emit changed();
}

bool TracerSectionModel::waiting() const { return !tracer_ || tracer_->apps().isEmpty(); }

void TracerSectionModel::setShownAppLimit(int limit) {
    // Clamped before the comparison, so a request beyond the range that lands on the current limit
    // emits nothing. The lower bound of 1 keeps the footnote from speaking of 0 apps shown.
    limit = std::clamp(limit, 1, canvas::kMostApps);
    if (limit == shownAppLimit_) return;
    shownAppLimit_ = limit;
    emit changed();
}

QString TracerSectionModel::footnoteText() const {
    // Zero counts leave just the sampling sentence, as both optional sentences need a count above
    // their bound.
    if (!tracer_) return footnote(0, 0, shownAppLimit_);
    return footnote(tracer_->apps().size(), tracer_->restrictedCount(), shownAppLimit_);
}

QString TracerSectionModel::footnote(qsizetype appCount, qint64 restrictedCount, int shownLimit) {
    QStringList sentences{QStringLiteral("Sampled every 2s \u2014 live processes plus every network-active process. "
                                         "Disk rates come from the shared Disk I/O monitor.")};
    // With a limit of 8, 12 apps give "the 8 busiest of 12 apps", while exactly 8 apps add no
    // sentence.
    if (appCount > shownLimit)
        sentences.append(QStringLiteral("The diagram shows the %1 busiest of %2 apps; the list below has them all.")
                             .arg(shownLimit)
                             .arg(appCount));
    if (restrictedCount > 0)
        sentences.append(QStringLiteral("%1 protected system %2 disk I/O (Linux process permissions).")
                             .arg(restrictedCount)
                             .arg(core::plural(restrictedCount, "process doesn't report", "processes don't report")));
    return sentences.join(QLatin1Char(' '));
}

QVariantList TracerSectionModel::rows() const {
    if (!tracer_) return listRows({}, {});
    return listRows(tracer_->apps(), tracer_->totals(), unfolded_);
}

// Splits the apps into two groups, keeping their given order within each. The "Flowing Now" header
// is added even when its group is empty, the idle one only when it has apps. Ids in `unfolded`
// that match no app have no effect.
QVariantList TracerSectionModel::listRows(const QList<TraceApp>& apps, const TraceTotals& totals,
                                          const QStringList& unfolded) {
    // Pointers into `apps`, which is not changed here; the rows copy what they need before the
    // function returns.
    QList<const TraceApp*> flowing, idle;
    for (const TraceApp& app : apps) (app.isFlowing() ? flowing : idle).append(&app);
    QVariantList rows;
    // Every row names the index of its group's header, which the list pins while the group scrolls.
    auto group = [&rows, &totals, &unfolded](const QString& symbol, const QString& title, const QList<const TraceApp*>& apps,
                                  bool flowing) {
        // Taken before the header is appended, so it is the header's own index. With 3 flowing and
        // 2 idle apps, the headers sit at 0 and 4, and the idle rows at 5 and 6 carry group 4.
        const int header = int(rows.size());
        rows.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("header:") + title},
                                {QStringLiteral("kind"), QStringLiteral("header")},
                                {QStringLiteral("symbol"), symbol},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("count"), int(apps.size())},
                                {QStringLiteral("group"), header}});
        for (const TraceApp* app : apps) {
            QVariantMap row = appRow(*app, totals, flowing, unfolded.contains(app->id));
            row.insert(QStringLiteral("group"), header);
            rows.append(row);
        }
    };
    group(QStringLiteral("waveform.path.ecg"), QStringLiteral("Flowing Now"), flowing, true);
    if (!idle.isEmpty()) group(QStringLiteral("pause.circle"), QStringLiteral("Idle \u00B7 Holding Resources"), idle, false);
    return rows;
}

// Gives "1 process", but "0 processes" and "3 processes".
QString TracerSectionModel::processCountText(qsizetype count) {
    return QString::number(count) + QStringLiteral(" process") + (count == 1 ? QString() : QStringLiteral("es"));
}

double TracerSectionModel::meterFill(double fraction) {
    // Written as a negated test so that NaN, which fails every comparison, ends here too. With
    // `fraction <= 0` it would reach `std::min`, which would return 1.0 and draw a full meter.
    if (!(fraction > 0)) return 0;
    return std::min(1.0, fraction);
}

QVariantMap TracerSectionModel::appRow(const TraceApp& app, const TraceTotals& totals, bool flowing,
                                       bool withProcesses) {
    auto meter = [flowing](const QString& label, const QString& value, double fraction, const QString& resource) {
        return QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("fill"), meterFill(fraction)},
                           {QStringLiteral("resource"), resource},
                           {QStringLiteral("animated"), flowing}};
    };
    // Each text is the app's own figure, while the fill is its share of the totals, so a meter can
    // be nearly full beside a small number.
    const QVariantList meters{
        meter(QStringLiteral("CPU"), percentText(app.cpu()), app.share(TraceResource::cpu, totals), QStringLiteral("cpu")),
        meter(QStringLiteral("RAM"), core::formatMemoryBytes(app.memoryBytes()), app.share(TraceResource::memory, totals),
              QStringLiteral("memory")),
        meter(QStringLiteral("DISK"), core::formatByteRate(app.diskRate()), app.share(TraceResource::disk, totals),
              QStringLiteral("disk")),
        meter(QStringLiteral("NET"), core::formatByteRate(app.netRate()), app.share(TraceResource::network, totals),
              QStringLiteral("network")),
    };
    // Stays empty for a folded row; the process count text below still counts them all.
    QVariantList processes;
    if (withProcesses)
        for (const TraceProcess& p : app.processes) processes.append(processRow(p));
    return {{QStringLiteral("key"), QStringLiteral("app:") + app.id},
            {QStringLiteral("kind"), QStringLiteral("app")},
            {QStringLiteral("id"), app.id},
            {QStringLiteral("name"), app.name},
            {QStringLiteral("bundleURL"), app.bundleURL.value_or(QUrl())},
            {QStringLiteral("processCountText"), processCountText(app.processes.size())},
            {QStringLiteral("flowing"), flowing},
            {QStringLiteral("meters"), meters},
            {QStringLiteral("processes"), processes}};
}

// Memory of 0 is shown as a dash, not as a size. Disk and network each join their two directions
// into one text.
QVariantMap TracerSectionModel::processRow(const TraceProcess& p) {
    return {{QStringLiteral("pid"), QString::number(p.id)},
            {QStringLiteral("active"), p.isActive()},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("cpu"), percentText(p.cpu)},
            {QStringLiteral("memory"), p.memoryBytes == 0 ? QStringLiteral("\u2014") : core::formatMemoryBytes(p.memoryBytes)},
            {QStringLiteral("disk"), QStringLiteral("R ") + core::formatByteRate(p.diskReadRate) + QStringLiteral(" W ") +
                                         core::formatByteRate(p.diskWriteRate)},
            {QStringLiteral("net"), QStringLiteral("\u2193") + core::formatByteRate(p.netInRate) + QStringLiteral(" \u2191") +
                                        core::formatByteRate(p.netOutRate)}};
}

QStringList TracerSectionModel::modes() const {
    QStringList out;
    for (const TraceMode m : kTraceModes) out.append(traceModeRawValue(m));
    return out;
}

QVariantList TracerSectionModel::legend() const {
    QVariantList out;
    for (const TraceResource r : kTraceResources)
        out.append(QVariantMap{{QStringLiteral("resource"), traceResourceRawValue(r)},
                               {QStringLiteral("title"), traceResourceTitle(r)}});
    return out;
}

// Without motion, dot speed can't tell the rate, so the still text explains the spacing instead.
QString TracerSectionModel::legendHint(bool still) const {
    if (still) return QStringLiteral("dots = live flow, spaced by rate \u00B7 solid band = held memory \u00B7 dimmed = idle");
    return QStringLiteral("dot speed = how fast data is moving \u00B7 ribbon width = share of the pool \u00B7 dimmed = idle");
}

// Tapping the selected row clears the selection; tapping another moves it there. Nothing is
// stored, so the caller has to keep the result.
QString TracerSectionModel::toggledSelection(const QString& selected, const QString& id) const {
    return selected == id ? QString() : id;
}

QStringList TracerSectionModel::toggledExpansion(const QStringList& expanded, const QString& id) const {
    QStringList out = expanded;
    // `removeAll` returns how many it removed, and 0 means the id was folded and is now added.
    // Pressing b turns {a, b} into {a}, and {a} into {a, b}. The rows follow once the result goes
    // through `setUnfolded`.
    if (!out.removeAll(id)) out.append(id);
    return out;
}

} // namespace kestrova::tracer
