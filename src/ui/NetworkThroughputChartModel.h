#pragma once

#include "ui/ChartGeometryModel.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// Two rate series (download, upload) on one self-scaling range from zero. Each series morphs from the line
// on screen while the view drives its morph from 0 to 1.
class NetworkThroughputChartModel : public kestrova::ui::ChartGeometryModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList downloadValues READ downloadValuesList WRITE setDownloadValuesList NOTIFY changed)
    Q_PROPERTY(QVariantList uploadValues READ uploadValuesList WRITE setUploadValuesList NOTIFY changed)
    Q_PROPERTY(double downloadMorph READ downloadMorph WRITE setDownloadMorph NOTIFY shapeChanged)
    Q_PROPERTY(double uploadMorph READ uploadMorph WRITE setUploadMorph NOTIFY shapeChanged)
    Q_PROPERTY(double top READ top NOTIFY changed)
    Q_PROPERTY(bool collecting READ collecting NOTIFY changed)
    Q_PROPERTY(QString downloadPath READ downloadPath NOTIFY shapeChanged)
    Q_PROPERTY(QString uploadPath READ uploadPath NOTIFY shapeChanged)
public:
    QVariantList uploadValuesList() const { return variantsFrom(uploadValues()); }
    void setUploadValuesList(const QVariantList& v) { setUploadValues(doublesFrom(v)); }
    QVariantList downloadValuesList() const { return variantsFrom(downloadValues()); }
    void setDownloadValuesList(const QVariantList& v) { setDownloadValues(doublesFrom(v)); }
    explicit NetworkThroughputChartModel(QObject* parent = nullptr)
        : ChartGeometryModel(parent, {&download_, &upload_}) {}

    QList<double> downloadValues() const { return download_.target(); }
    void setDownloadValues(const QList<double>& v) { retarget(download_, v, &NetworkThroughputChartModel::downloadMorphStarted); }
    QList<double> uploadValues() const { return upload_.target(); }
    void setUploadValues(const QList<double>& v) { retarget(upload_, v, &NetworkThroughputChartModel::uploadMorphStarted); }
    double downloadMorph() const { return download_.progress(); }
    void setDownloadMorph(double v) { setProgress(download_, v); }
    double uploadMorph() const { return upload_.progress(); }
    void setUploadMorph(double v) { setProgress(upload_, v); }

    // The top of the range: 1, or 15 % above the highest rate of either series.
    double top() const;
    // Until one series has two samples there is no line to speak of.
    bool collecting() const { return download_.target().size() <= 1 && upload_.target().size() <= 1; }
    QString downloadPath() const { return pathOf(download_.shown().values); }
    QString uploadPath() const { return pathOf(upload_.shown().values); }

    static constexpr const char* collectingText = "Collecting\u2026";

signals:
    void downloadMorphStarted();
    void uploadMorphStarted();

protected:
    double pixelsPerUnit(const SeriesMorph&) const override { return height() / top(); }

private:
    QString pathOf(const QList<double>& values) const;

    SeriesMorph download_, upload_;
};

} // namespace kestrova::ui
