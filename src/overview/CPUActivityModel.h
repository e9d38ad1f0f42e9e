#pragma once

#include "overview/MonitorFiguresModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// The CPU activity panel: processor load now and at its peak, and one bar per core grouped by cluster.
// Colours are theme property names.
class CPUActivityModel : public kestrova::overview::MonitorFiguresModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rowSpacing READ rowSpacing NOTIFY changed)
    Q_PROPERTY(int traceHeight READ traceHeight NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(double peakFraction READ peakFraction NOTIFY changed)
    Q_PROPERTY(QString loadText READ loadText NOTIFY changed)
    Q_PROPERTY(QString loadTint READ loadTint NOTIFY changed)
    Q_PROPERTY(QString userText READ userText NOTIFY changed)
    Q_PROPERTY(QString kernelText READ kernelText NOTIFY changed)
    Q_PROPERTY(QString peakText READ peakText NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    // Per cluster {level, caption, captionTint, cells: [{barHeight, outlineOpacity, tint, tooltip}]}, bars
    // as tall as the load trace.
    Q_PROPERTY(QVariantList coreColumns READ coreColumns NOTIFY changed)
public:
    using MonitorFiguresModel::MonitorFiguresModel;

    int rowSpacing() const;
    int traceHeight() const;
    double fraction() const;
    double peakFraction() const;
    QString loadText() const;
    QString loadTint() const;
    QString userText() const;
    QString kernelText() const;
    QString peakText() const;
    QString busyText() const;
    QVariantList coreColumns() const;

private:
    core::ResourceSnapshot snapshot() const;
    QList<core::CoreSample> cores() const;
    double peak() const;
};

} // namespace kestrova::overview
