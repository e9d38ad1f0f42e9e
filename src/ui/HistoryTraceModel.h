#pragma once

#include "ui/SeriesPath.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace kestrova::ui {

// A recorded history with gaps: each run of consecutive recorded buckets is drawn on its own, a lone
// bucket as a dot, so the trace never bridges a time when nothing was recorded.
struct HistoryTraceLayout {
    QList<QPointF> dots;       // centres of the runs of one bucket
    SeriesPath area;           // the areas of the longer runs, one subpath each
    SeriesPath line;           // their lines
    QList<double> guideYs;     // one y per guide value, in order
};

// Height fraction of a value: values at or below zero on the floor, above the ceiling on the top edge; a
// ceiling of 1 or less means the values are fractions already.
double historyTraceFraction(double value, double ceiling);
// Maximal stretches of recorded, finite buckets as (slot, value) pairs.
QList<QList<QPointF>> historyTraceRuns(const std::vector<std::optional<double>>& buckets);
HistoryTraceLayout layoutHistoryTrace(const std::vector<std::optional<double>>& buckets, double ceiling,
                                      const QList<double>& guides, QSizeF size);
// "average 12.5%, peak 40.0%" over the recorded buckets, or the placeholder when there are none.
QString historyTraceAccessibleValue(const std::vector<std::optional<double>>& buckets, const QString& placeholder);

class HistoryTraceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Numbers for recorded buckets, null (or undefined) for buckets without data.
    Q_PROPERTY(QVariantList buckets READ buckets WRITE setBuckets NOTIFY changed)
    Q_PROPERTY(double ceiling READ ceiling WRITE setCeiling NOTIFY changed)
    // Guide values (numbers, or objects with a `value`), in drawing order.
    Q_PROPERTY(QVariantList guides READ guides WRITE setGuides NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY changed)
    Q_PROPERTY(QString accessibilityTitle READ accessibilityTitle WRITE setAccessibilityTitle NOTIFY changed)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY changed)
    Q_PROPERTY(QString linePath READ linePath NOTIFY changed)
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    Q_PROPERTY(QList<double> guideYs READ guideYs NOTIFY changed)
    Q_PROPERTY(bool hasValues READ hasValues NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)
public:
    using QObject::QObject;

    QVariantList buckets() const { return buckets_; }
    void setBuckets(const QVariantList& v);
    double ceiling() const { return ceiling_; }
    void setCeiling(double v) { set(ceiling_, v); }
    QVariantList guides() const { return guides_; }
    void setGuides(const QVariantList& v) { set(guides_, v); }
    double width() const { return width_; }
    void setWidth(double v) { set(width_, v); }
    double height() const { return height_; }
    void setHeight(double v) { set(height_, v); }
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& v) { set(placeholder_, v); }
    QString accessibilityTitle() const { return title_; }
    void setAccessibilityTitle(const QString& v) { set(title_, v); }

    QString areaPath() const { return layout().area.svg(); }
    QString linePath() const { return layout().line.svg(); }
    QVariantList dots() const;
    QList<double> guideYs() const { return layout().guideYs; }
    bool hasValues() const;
    QString accessibleName() const { return title_.isEmpty() ? QStringLiteral("Trend") : title_; }
    QString accessibleValue() const { return historyTraceAccessibleValue(values_, placeholder_); }

signals:
    void changed();

private:
    template <class T>
    void set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        emit changed();
    }
    HistoryTraceLayout layout() const;

    QVariantList buckets_;
    std::vector<std::optional<double>> values_;
    QVariantList guides_;
    double ceiling_ = 100, width_ = 0, height_ = 0;
    QString placeholder_, title_;
};

} // namespace kestrova::ui
