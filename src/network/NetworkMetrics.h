/*
 * Holds one density number and derives the layout sizes from it for QML to bind to. A write goes
 * through setDensity, which limits and stores the number and emits changed; bindings then read the
 * getters again, and these compute their value through pick. No size is stored, so none can fall
 * out of step with the density.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <algorithm>

namespace kestrova::network {

// The section's density-dependent sizes (compact, cozy, comfortable), for the density of the window.
class NetworkMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int density READ density WRITE setDensity NOTIFY changed)
    Q_PROPERTY(int headerSpacing READ headerSpacing NOTIFY changed)
    Q_PROPERTY(int headerInsetH READ headerInsetH NOTIFY changed)
    Q_PROPERTY(int headerInsetV READ headerInsetV NOTIFY changed)
    Q_PROPERTY(int blockSpacing READ blockSpacing NOTIFY changed)
    Q_PROPERTY(int inset READ inset NOTIFY changed)
    Q_PROPERTY(int tileSpacing READ tileSpacing NOTIFY changed)
    Q_PROPERTY(int chartHeight READ chartHeight NOTIFY changed)
    Q_PROPERTY(int trafficSpacing READ trafficSpacing NOTIFY changed)
    Q_PROPERTY(int trafficDivider READ trafficDivider NOTIFY changed)
    Q_PROPERTY(int sparklineHeight READ sparklineHeight NOTIFY changed)
    Q_PROPERTY(int toolbarInsetH READ toolbarInsetH NOTIFY changed)
    Q_PROPERTY(int toolbarInsetV READ toolbarInsetV NOTIFY changed)
    Q_PROPERTY(int listInsetV READ listInsetV NOTIFY changed)
    Q_PROPERTY(int listSpacing READ listSpacing NOTIFY changed)
    Q_PROPERTY(int rowSpacing READ rowSpacing NOTIFY changed)
    Q_PROPERTY(int rowInsetV READ rowInsetV NOTIFY changed)
    Q_PROPERTY(int connectionRowInsetV READ connectionRowInsetV NOTIFY changed)
    Q_PROPERTY(int iconSize READ iconSize NOTIFY changed)
public:
    using QObject::QObject;
    int density() const { return density_; }
    // The value is limited before it is compared, so out-of-range input is not stored and does not
    // signal twice: 7 becomes 2, and a second write of 7 then finds 2 and returns without emitting
    // changed.
    void setDensity(int d) {
        d = std::clamp(d, 0, 2);
        if (d == density_) return;
        density_ = d;
        emit changed();
    }
    // The three numbers belong to densities 0, 1 and 2 in that order. Neighbours may be equal:
    // here a step from 1 to 2 still emits changed, but the result stays 14.
    int headerSpacing() const { return pick(10, 14, 14); }
    int headerInsetH() const { return pick(10, 14, 14); }
    int headerInsetV() const { return pick(6, 9, 9); }
    int blockSpacing() const { return pick(12, 16, 20); }
    int inset() const { return pick(10, 14, 18); }
    int tileSpacing() const { return pick(8, 10, 12); }
    int chartHeight() const { return pick(68, 84, 100); }
    int trafficSpacing() const { return pick(12, 14, 16); }
    int trafficDivider() const { return pick(46, 58, 58); }
    int sparklineHeight() const { return pick(14, 20, 20); }
    int toolbarInsetH() const { return pick(10, 14, 18); }
    int toolbarInsetV() const { return pick(5, 8, 8); }
    int listInsetV() const { return pick(6, 8, 10); }
    int listSpacing() const { return pick(4, 6, 8); }
    int rowSpacing() const { return pick(6, 9, 9); }
    int rowInsetV() const { return pick(2, 3, 3); }
    int connectionRowInsetV() const { return pick(2, 4, 4); }
    int iconSize() const { return pick(14, 17, 17); }

signals:
    void changed();

private:
    // The last argument serves whatever is neither 0 nor 1, which the limit in setDensity narrows
    // to 2. With density_ at 1, pick(12, 16, 20) gives 16.
    int pick(int compact, int cozy, int comfortable) const {
        return density_ == 0 ? compact : density_ == 1 ? cozy : comfortable;
    }
    int density_ = 1;
};

} // namespace kestrova::network
