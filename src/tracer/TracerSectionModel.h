#pragma once

#include "tracer/FlowCanvasGeometry.h"
#include "tracer/FlowTracer.h"
#include "tracer/TraceModel.h"
#include "ui/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kestrova::tracer {


// What the Tracer section's header, legend, pipeline list and footnote show of the tracer's last
// attribution, as plain values: the views only lay these out. Rebuilt on every publish.
class TracerSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::tracer::FlowTracer* tracer READ tracer WRITE setTracer NOTIFY tracerChanged)
    // Nothing published yet: the header shows "Tracing…".
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    // The most app boxes the diagram shows (the canvas's `appLimit`), which the footnote names.
    Q_PROPERTY(int shownAppLimit READ shownAppLimit WRITE setShownAppLimit NOTIFY changed)
    Q_PROPERTY(QString footnoteText READ footnoteText NOTIFY changed)
    // The list, flat: a header row ({kind: "header", symbol, title, count}) before each group's app
    // rows ({kind: "app", id, name, bundleURL, processCountText, flowing, meters, processes}); an app's
    // process lines are listed only while its row is unfolded.
    // The same rows in a list model updated in place: only rows whose figures moved are changed, and
    // no pass hands the whole list through the views' script engine.
    Q_PROPERTY(kestrova::ui::KeyedListModel* rowModel READ rowModel CONSTANT)
    // The ids of the unfolded app rows, as the list keeps them: a folded row shows no process lines, and
    // a list of every process of every app, rebuilt each pass, cost more than the rest of the rows.
    Q_PROPERTY(QStringList unfolded READ unfolded WRITE setUnfolded NOTIFY unfoldedChanged)
    // The picker's labels, in order.
    Q_PROPERTY(QStringList modes READ modes CONSTANT)
    // The legend's chips: {resource, title}, always all four.
    Q_PROPERTY(QVariantList legend READ legend CONSTANT)
public:
    explicit TracerSectionModel(QObject* parent = nullptr);

    FlowTracer* tracer() const { return tracer_; }
    void setTracer(FlowTracer* tracer);
    bool waiting() const;
    int shownAppLimit() const { return shownAppLimit_; }
    void setShownAppLimit(int limit);
    QString footnoteText() const;
    QVariantList rows() const;
    ui::KeyedListModel* rowModel() { return &rowModel_; }
    const QStringList& unfolded() const { return unfolded_; }
    void setUnfolded(const QStringList& ids);
    QStringList modes() const;
    QVariantList legend() const;

    Q_INVOKABLE QString legendHint(bool still) const;
    // The selection after a row tap, and the unfolded rows after a chevron press.
    Q_INVOKABLE QString toggledSelection(const QString& selected, const QString& id) const;
    Q_INVOKABLE QStringList toggledExpansion(const QStringList& expanded, const QString& id) const;

    // The pure builders behind the properties.
    static QString footnote(qsizetype appCount, qint64 restrictedCount, int shownLimit);
    static QVariantList listRows(const QList<TraceApp>& apps, const TraceTotals& totals,
                                 const QStringList& unfolded = {});
    static QVariantMap appRow(const TraceApp& app, const TraceTotals& totals, bool flowing, bool withProcesses = true);
    static QVariantMap processRow(const TraceProcess& process);
    static QString processCountText(qsizetype count);
    // A meter's filled part: 0 for nothing or not a number, at most 1.
    static double meterFill(double fraction);

signals:
    void tracerChanged();
    void changed();
    void unfoldedChanged();

private:
    QPointer<FlowTracer> tracer_;
    QList<QMetaObject::Connection> connections_;
    ui::KeyedListModel rowModel_;
    QStringList unfolded_;
    int shownAppLimit_ = canvas::kMostApps;
};

} // namespace kestrova::tracer
