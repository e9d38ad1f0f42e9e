#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>


namespace kestrova::ui {
class PacedValue;
}

namespace kestrova::arcade {

class SegmentedMeterPainter;

// The segmented meter as one item: the row of segments and the peak mark are painted together, and
// painted again only when what they show changes (the lit count, the peak's pixel, a colour, the size),
// never on a frame of the spring that moves neither. The fraction and the peak follow the soft spring,
// stepped on the shared beat of a pass, unless `still` is set.
class SegmentedMeterItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SegmentedMeterBase)
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY lookChanged)
    // The ink of the unlit segments, drawn at 10 %; the red of the zone past the redline.
    Q_PROPERTY(QColor unlitInk READ unlitInk WRITE setUnlitInk NOTIFY lookChanged)
    Q_PROPERTY(QColor redInk READ redInk WRITE setRedInk NOTIFY lookChanged)
    // A fixed segment count, a redline and a peak, each undefined (or null) when absent.
    Q_PROPERTY(QVariant segments READ segments WRITE setSegments NOTIFY lookChanged)
    Q_PROPERTY(QVariant redline READ redline WRITE setRedline NOTIFY lookChanged)
    Q_PROPERTY(QVariant peak READ peak WRITE setPeak NOTIFY peakChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)

    // What is drawn: the fraction and the peak as the spring has them, and the row's geometry.
    Q_PROPERTY(double shownFraction READ shownFraction NOTIFY shownChanged)
    Q_PROPERTY(double shownPeak READ shownPeak NOTIFY shownChanged)
    Q_PROPERTY(int count READ count NOTIFY geometryDerived)
    Q_PROPERTY(double spacing READ spacing NOTIFY geometryDerived)
    Q_PROPERTY(double segmentWidth READ segmentWidth NOTIFY geometryDerived)
    Q_PROPERTY(int lit READ lit NOTIFY litChanged)
    Q_PROPERTY(bool hasPeak READ hasPeak NOTIFY peakChanged)
    // The peak mark's left edge, or -1 when no mark shows.
    Q_PROPERTY(double peakX READ peakX NOTIFY shownChanged)
public:
    explicit SegmentedMeterItem(QQuickItem* parent = nullptr);
    ~SegmentedMeterItem() override;

    double fraction() const { return fraction_; }
    void setFraction(double fraction);
    QColor tint() const { return tint_; }
    void setTint(const QColor& color);
    QColor unlitInk() const { return unlitInk_; }
    void setUnlitInk(const QColor& color);
    QColor redInk() const { return redInk_; }
    void setRedInk(const QColor& color);
    QVariant segments() const { return segments_; }
    void setSegments(const QVariant& segments);
    QVariant redline() const { return redline_; }
    void setRedline(const QVariant& redline);
    QVariant peak() const { return peak_; }
    void setPeak(const QVariant& peak);
    bool still() const { return still_; }
    void setStill(bool still);

    double shownFraction() const { return shownFraction_; }
    double shownPeak() const { return shownPeak_; }
    int count() const;
    double spacing() const;
    double segmentWidth() const;
    int lit() const;
    bool hasPeak() const { return peakValue_.has_value(); }
    double peakX() const;

    // Everything one paint depends on; a change of any of it, and only that, repaints.
    struct Look {
        int count = 0;
        int lit = 0;
        double spacing = 0;
        double segmentWidth = 0;
        int redFrom = -1; // first segment of the red zone, -1 without one
        int peakPixel = -1;
        double width = 0;
        double height = 0;
        QRgb tint = 0, unlit = 0, red = 0;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

signals:
    void fractionChanged();
    void lookChanged();
    void peakChanged();
    void stillChanged();
    void shownChanged();
    void geometryDerived();
    void litChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    void moveTo(double& shown, ui::PacedValue*& pace, double target);
    void shownMoved();
    void refresh();

    double fraction_ = 0;
    QColor tint_ = Qt::cyan;
    QColor unlitInk_ = Qt::black;
    QColor redInk_ = Qt::red;
    QVariant segments_, redline_, peak_;
    std::optional<int> segmentCount_;
    std::optional<double> redlineValue_, peakValue_;
    bool still_ = false;
    double shownFraction_ = 0;
    double shownPeak_ = 0;
    ui::PacedValue* fractionPace_ = nullptr;
    ui::PacedValue* peakPace_ = nullptr;
    SegmentedMeterPainter* painter_;
    int lastCount_ = -1, lastLit_ = -1;
    double lastSpacing_ = -1, lastSegmentWidth_ = -1;
};

} // namespace kestrova::arcade
