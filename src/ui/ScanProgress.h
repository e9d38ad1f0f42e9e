#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kestrova::ui {

// How far a long scan has come: `done` of `total` items, or working with no count.
class ScanProgress {
    Q_GADGET
    QML_VALUE_TYPE(scanProgress)
    Q_PROPERTY(bool determinate READ isDeterminate CONSTANT)
    Q_PROPERTY(int done READ done CONSTANT)
    Q_PROPERTY(int total READ total CONSTANT)
    Q_PROPERTY(bool showsMeter READ showsMeter CONSTANT)
    Q_PROPERTY(double fraction READ fraction CONSTANT)
    Q_PROPERTY(QString countText READ countTextOrEmpty CONSTANT)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue CONSTANT)
public:
    ScanProgress() = default;  // indeterminate
    static ScanProgress determinate(int done, int total) { return ScanProgress(true, done, total); }
    static ScanProgress indeterminate() { return {}; }

    bool isDeterminate() const { return determinate_; }
    int done() const { return done_; }
    int total() const { return total_; }

    // A meter needs a count to fill; anything else sweeps.
    bool showsMeter() const { return determinate_ && total_ >= 1; }
    // done / total clamped into 0…1 (0 without a meter).
    double fraction() const;
    // "3 of 12" (the smaller of done and total first), only for a meter.
    std::optional<QString> countText() const;
    QString countTextOrEmpty() const { return countText().value_or(QString()); }
    // "25.0%, 3 of 12", or "Working".
    QString accessibilityValue() const;

    friend bool operator==(const ScanProgress& a, const ScanProgress& b) {
        return a.determinate_ == b.determinate_ && (!a.determinate_ || (a.done_ == b.done_ && a.total_ == b.total_));
    }

private:
    ScanProgress(bool determinate, int done, int total) : determinate_(determinate), done_(done), total_(total) {}
    bool determinate_ = false;
    int done_ = 0, total_ = 0;
};

// The geometry of the sweeping band of a scan without a count.
class ScanSweepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double trackWidth READ trackWidth WRITE setTrackWidth NOTIFY changed)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY changed)
    Q_PROPERTY(double bandWidth READ bandWidth NOTIFY changed)
    Q_PROPERTY(double restOffset READ restOffset NOTIFY changed)
    Q_PROPERTY(double startOffset READ startOffset NOTIFY changed)
    Q_PROPERTY(double endOffset READ endOffset NOTIFY changed)
    Q_PROPERTY(double tintOpacity READ tintOpacity NOTIFY changed)
    Q_PROPERTY(int sweepDuration READ sweepDuration CONSTANT)
public:
    using QObject::QObject;

    double trackWidth() const { return track_; }
    void setTrackWidth(double v);
    bool still() const { return still_; }
    void setStill(bool v);

    static double bandWidthFor(double trackWidth);
    double bandWidth() const { return bandWidthFor(track_); }
    // Still: the band rests in the middle.
    double restOffset() const { return (track_ - bandWidth()) / 2; }
    // Moving: from just off the leading edge to just past the trailing edge.
    double startOffset() const { return -bandWidth(); }
    double endOffset() const { return track_; }
    double tintOpacity() const { return still_ ? 0.35 : 0.75; }

    static constexpr double sweepSeconds = 1.15;
    int sweepDuration() const { return int(sweepSeconds * 1000); } // milliseconds, for the animation

signals:
    void changed();

private:
    double track_ = 0;
    bool still_ = false;
};

} // namespace kestrova::ui
