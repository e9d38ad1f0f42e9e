#pragma once

#include "ui/SeriesMorph.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <initializer_list>
#include <limits>

namespace kestrova::ui {

// What the kit's morphing charts share: the plot's size, the stillness flag and their series' morphs. A
// new list morphs from the one on screen while the view drives that series' morph from 0 to 1 (on the
// series' started signal); with `still` it is there at once, and motion stopping mid-morph shows the
// destination.
class ChartGeometryModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY changed)
public:
    double width() const { return width_; }
    void setWidth(double v) { set(width_, v); }
    double height() const { return height_; }
    void setHeight(double v) { set(height_, v); }
    bool still() const { return still_; }
    void setStill(bool v) {
        if (v == still_) return;
        still_ = v;
        if (still_)
            for (auto* series : morphs_) series->setProgress(1);
        changedAll();
    }

signals:
    // Anything changed: every property may read differently.
    void changed();
    // The shape on screen changed: only the properties that follow a morph's progress read differently.
    // A morph frame sends only this, so a view re-reads its paths each frame and the rest once a sample.
    void shapeChanged();

protected:
    // `morphs` are the derived model's series (members, so not yet built here).
    ChartGeometryModel(QObject* parent, std::initializer_list<SeriesMorph*> morphs)
        : QObject(parent), morphs_(morphs) {}

    template <class T>
    void set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        changedAll();
    }
    // Sends `series` towards `values`; unless still, `started` tells the view to drive its morph.
    template <class Model>
    void retarget(SeriesMorph& series, const QList<double>& values, void (Model::*started)()) {
        if (!series.retarget(values, still_)) return;
        changedAll();
        if (!still_) emit (static_cast<Model*>(this)->*started)();
    }
    // A morph begun before motion was reduced (the view's bindings may set the values before the
    // stillness flag) must not drag the shape back to an in-between frame.
    void setProgress(SeriesMorph& series, double v) {
        if (still_) v = 1;
        if (series.setProgress(v, pixelsPerUnit(series))) emit shapeChanged();
    }
    // How many pixels of the plot one unit of the series' values spans; what is drawn moves in steps
    // of half a pixel of it. Unknown (every frame drawn) unless a model says.
    virtual double pixelsPerUnit(const SeriesMorph&) const { return std::numeric_limits<double>::infinity(); }
    void changedAll() {
        emit changed();
        emit shapeChanged();
    }

private:
    QList<SeriesMorph*> morphs_;
    bool still_ = false;
    double width_ = 0, height_ = 0;
};

} // namespace kestrova::ui
