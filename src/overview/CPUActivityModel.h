#pragma once

#include "overview/CoreCellsModel.h"
#include "overview/MonitorFiguresModel.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::overview {

// The CPU activity panel: processor load now and at its peak, and one bar per core grouped by cluster.
// Colours are theme property names. The monitor says `changed` several times a pass; the figures are
// worked out on each and announced only when one of them moved, and the core bars row by row.
class CPUActivityModel : public kestrova::overview::MonitorFiguresModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rowSpacing READ rowSpacing NOTIFY figuresChanged)
    Q_PROPERTY(int traceHeight READ traceHeight NOTIFY figuresChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY figuresChanged)
    Q_PROPERTY(double peakFraction READ peakFraction NOTIFY figuresChanged)
    Q_PROPERTY(QString loadText READ loadText NOTIFY figuresChanged)
    Q_PROPERTY(QString loadTint READ loadTint NOTIFY figuresChanged)
    Q_PROPERTY(QString userText READ userText NOTIFY figuresChanged)
    Q_PROPERTY(QString kernelText READ kernelText NOTIFY figuresChanged)
    Q_PROPERTY(QString peakText READ peakText NOTIFY figuresChanged)
    Q_PROPERTY(QString busyText READ busyText NOTIFY figuresChanged)
    // Per cluster {level, caption, captionTint}; the cluster's bars, as tall as the load trace, are
    // coreCells(column).
    Q_PROPERTY(QVariantList coreColumns READ coreColumns CONSTANT)
public:
    explicit CPUActivityModel(QObject* parent = nullptr);

    int rowSpacing() const { return figures_.rowSpacing; }
    int traceHeight() const { return figures_.traceHeight; }
    double fraction() const { return figures_.fraction; }
    double peakFraction() const { return figures_.peakFraction; }
    QString loadText() const { return figures_.loadText; }
    QString loadTint() const { return figures_.loadTint; }
    QString userText() const { return figures_.userText; }
    QString kernelText() const { return figures_.kernelText; }
    QString peakText() const { return figures_.peakText; }
    QString busyText() const { return figures_.busyText; }
    QVariantList coreColumns() const { return columns_; }
    // The bars of the cluster in column `column` of coreColumns, or null past the last.
    Q_INVOKABLE kestrova::overview::CoreCellsModel* coreCells(int column) const;

signals:
    void figuresChanged();

private:
    struct Figures {
        int rowSpacing = 0;
        int traceHeight = 0;
        double fraction = 0;
        double peakFraction = 0;
        QString loadText, loadTint, userText, kernelText, peakText, busyText;
        bool operator==(const Figures&) const = default;
    };
    void refresh();

    Figures figures_;
    QVariantList columns_;
    QList<CoreCellsModel*> cells_;
};

} // namespace kestrova::overview
