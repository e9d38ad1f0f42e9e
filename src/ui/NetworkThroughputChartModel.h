#pragma once

#include "ui/SeriesMorph.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// Two rate series (download, upload) on one self-scaling range from zero. Each series morphs from the line
// on screen while the view drives its morph from 0 to 1; with `still` a new list is there at once.
class NetworkThroughputChartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList downloadValues READ downloadValuesList WRITE setDownloadValuesList NOTIFY changed)
    Q_PROPERTY(QVariantList uploadValues READ uploadValuesList WRITE setUploadValuesList NOTIFY changed)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY changed)
    Q_PROPERTY(double downloadMorph READ downloadMorph WRITE setDownloadMorph NOTIFY changed)
    Q_PROPERTY(double uploadMorph READ uploadMorph WRITE setUploadMorph NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(double top READ top NOTIFY changed)
    Q_PROPERTY(bool collecting READ collecting NOTIFY changed)
    Q_PROPERTY(QString downloadPath READ downloadPath NOTIFY changed)
    Q_PROPERTY(QString uploadPath READ uploadPath NOTIFY changed)
public:
    QVariantList uploadValuesList() const { return variantsFrom(uploadValues()); }
    void setUploadValuesList(const QVariantList& v) { setUploadValues(doublesFrom(v)); }
    QVariantList downloadValuesList() const { return variantsFrom(downloadValues()); }
    void setDownloadValuesList(const QVariantList& v) { setDownloadValues(doublesFrom(v)); }
    using QObject::QObject;

    QList<double> downloadValues() const { return download_.target(); }
    void setDownloadValues(const QList<double>& v) { retarget(download_, v, &NetworkThroughputChartModel::downloadMorphStarted); }
    QList<double> uploadValues() const { return upload_.target(); }
    void setUploadValues(const QList<double>& v) { retarget(upload_, v, &NetworkThroughputChartModel::uploadMorphStarted); }
    bool still() const { return still_; }
    void setStill(bool v) { set(still_, v); }
    double downloadMorph() const { return download_.progress(); }
    void setDownloadMorph(double v) { setProgress(download_, v); }
    double uploadMorph() const { return upload_.progress(); }
    void setUploadMorph(double v) { setProgress(upload_, v); }
    double width() const { return width_; }
    void setWidth(double v) { set(width_, v); }
    double height() const { return height_; }
    void setHeight(double v) { set(height_, v); }

    // The top of the range: 1, or 15 % above the highest rate of either series.
    double top() const;
    // Until one series has two samples there is no line to speak of.
    bool collecting() const { return download_.target().size() <= 1 && upload_.target().size() <= 1; }
    QString downloadPath() const { return pathOf(download_.shown().values); }
    QString uploadPath() const { return pathOf(upload_.shown().values); }

    static constexpr const char* collectingText = "Collecting\u2026";

signals:
    void changed();
    void downloadMorphStarted();
    void uploadMorphStarted();

private:
    template <class T>
    void set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        emit changed();
    }
    void retarget(SeriesMorph& series, const QList<double>& v, void (NetworkThroughputChartModel::*started)()) {
        if (!series.retarget(v, still_)) return;
        emit changed();
        if (!still_) emit (this->*started)();
    }
    void setProgress(SeriesMorph& series, double v) {
        if (v == series.progress()) return;
        series.setProgress(v);
        emit changed();
    }
    QString pathOf(const QList<double>& values) const;

    SeriesMorph download_, upload_;
    bool still_ = false;
    double width_ = 0, height_ = 0;
};

} // namespace kestrova::ui
