#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// Two rate series (download, upload) on one self-scaling range from zero.
class NetworkThroughputChartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> downloadValues READ downloadValues WRITE setDownloadValues NOTIFY changed)
    Q_PROPERTY(QList<double> uploadValues READ uploadValues WRITE setUploadValues NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(double top READ top NOTIFY changed)
    Q_PROPERTY(bool collecting READ collecting NOTIFY changed)
    Q_PROPERTY(QString downloadPath READ downloadPath NOTIFY changed)
    Q_PROPERTY(QString uploadPath READ uploadPath NOTIFY changed)
public:
    using QObject::QObject;

    QList<double> downloadValues() const { return download_; }
    void setDownloadValues(const QList<double>& v) { set(download_, v); }
    QList<double> uploadValues() const { return upload_; }
    void setUploadValues(const QList<double>& v) { set(upload_, v); }
    double width() const { return width_; }
    void setWidth(double v) { set(width_, v); }
    double height() const { return height_; }
    void setHeight(double v) { set(height_, v); }

    // The top of the range: 1, or 15 % above the highest rate of either series.
    double top() const;
    // Until one series has two samples there is no line to speak of.
    bool collecting() const { return download_.size() <= 1 && upload_.size() <= 1; }
    QString downloadPath() const { return pathOf(download_); }
    QString uploadPath() const { return pathOf(upload_); }

    static constexpr const char* collectingText = "Collecting\u2026";

signals:
    void changed();

private:
    template <class T>
    void set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        emit changed();
    }
    QString pathOf(const QList<double>& values) const;

    QList<double> download_, upload_;
    double width_ = 0, height_ = 0;
};

} // namespace kestrova::ui
