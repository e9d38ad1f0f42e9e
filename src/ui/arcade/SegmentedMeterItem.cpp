/*
 * Turns a fraction, an optional peak and the item's size into a row of rounded segments, repainted
 * only when the picture differs. Setters store their value, then either move a shown value to its
 * target through moveTo or go straight to refresh, where each step of a spring ends too. There the
 * geometry and lit count are compared with the last ones announced, and a Look snapshot with the
 * one the painter child holds. A differing snapshot is handed over before the repaint is asked
 * for, and painting reads nothing but that snapshot.
 */
#include "ui/arcade/SegmentedMeterItem.h"

#include "ui/Motion.h"
#include "ui/PacedValue.h"
#include "ui/arcade/ArcadeGeometry.h"
#include "ui/arcade/ArcadeGeometryQml.h"

#include <QPainter>
#include <QQuickPaintedItem>
#include <cmath>

namespace kestrova::arcade {

namespace {
// The peak mark stands out this far above and below the row, so the painted area is that much taller.
constexpr double kMarkOverhang = 2;
constexpr double kUnlitOpacity = 0.1;
constexpr double kRedUnlitOpacity = 0.16;
constexpr double kMarkOpacity = 0.85;

// Scales the colour's own alpha instead of replacing it: an ink with alpha 0.5 faded by 0.1 ends
// at 0.05.
QColor faded(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
} // namespace

// The one painted item under the meter, as tall as the row and the mark's overhang together.
class SegmentedMeterPainter : public QQuickPaintedItem {
public:
    explicit SegmentedMeterPainter(SegmentedMeterItem* meter) : QQuickPaintedItem(meter) {
        setAntialiasing(true);
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
        // Shifted up by the overhang, so a segment drawn at y = 2 here lies on the meter's own top
        // edge.
        setY(-kMarkOverhang);
    }

    void paint(QPainter* painter) override {
        const SegmentedMeterItem::Look& look = drawn;
        if (look.width <= 0 || look.height <= 0) return;
        painter->setPen(Qt::NoPen);
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QColor lit = QColor::fromRgba(look.tint);
        const QColor unlit = faded(QColor::fromRgba(look.unlit), kUnlitOpacity);
        const QColor red = QColor::fromRgba(look.red);
        const QColor redUnlit = faded(red, kRedUnlitOpacity);
        for (int i = 0; i < look.count; ++i) {
            const bool on = i < look.lit;
            const bool zone = look.redFrom >= 0 && i >= look.redFrom;
            // The zone is tested before the lit state. With 10 segments, 8 lit and redFrom 7,
            // segments 0 to 6 take the tint, 7 is full red, and 8 and 9 are faint red.
            painter->setBrush(zone ? (on ? red : redUnlit) : (on ? lit : unlit));
            // On whole pixels and all of one width, as the scene graph places rectangle items, so the
            // segments match and the gaps stay crisp.
            const double left = std::round(i * (look.segmentWidth + look.spacing));
            // With a width of 3.4 and a spacing of 2 the lefts are 0, 5 and 11, each segment 3
            // wide. The lower bound keeps a very narrow segment at one pixel.
            const QRectF segment(left, kMarkOverhang, std::max(1.0, std::round(look.segmentWidth)), look.height);
            painter->drawRoundedRect(segment, 1, 1);
        }
        if (look.peakPixel >= 0) {
            // Drawn last so it lies over the segments, and without smoothing since its left edge
            // is already a whole pixel.
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setBrush(faded(lit, kMarkOpacity));
            painter->drawRect(QRectF(look.peakPixel, 0, kPeakMarkWidth, look.height + 2 * kMarkOverhang));
        }
    }

    SegmentedMeterItem::Look drawn;
};

SegmentedMeterItem::SegmentedMeterItem(QQuickItem* parent)
    : QQuickItem(parent), painter_(new SegmentedMeterPainter(this)) {
    setImplicitSize(120, 8);
}

SegmentedMeterItem::~SegmentedMeterItem() = default;

void SegmentedMeterItem::setFraction(double fraction) {
    // NaN never equals itself, so the second test keeps a repeated NaN from signalling a change
    // each time.
    if (fraction == fraction_ || (std::isnan(fraction) && std::isnan(fraction_))) return;
    fraction_ = fraction;
    emit fractionChanged();
    moveTo(shownFraction_, fractionPace_, safeFraction(fraction));
}

void SegmentedMeterItem::setTint(const QColor& color) {
    if (color == tint_) return;
    tint_ = color;
    emit lookChanged();
    refresh();
}

void SegmentedMeterItem::setUnlitInk(const QColor& color) {
    if (color == unlitInk_) return;
    unlitInk_ = color;
    emit lookChanged();
    refresh();
}

void SegmentedMeterItem::setRedInk(const QColor& color) {
    if (color == redInk_) return;
    redInk_ = color;
    emit lookChanged();
    refresh();
}

void SegmentedMeterItem::setSegments(const QVariant& segments) {
    const auto n = optionalNumber(segments);
    segments_ = segments;
    // A non-finite number counts as no fixed count, since it has no int value. A fraction is cut
    // off: 12.7 gives 12 segments.
    segmentCount_ = n && std::isfinite(*n) ? std::optional<int>(int(*n)) : std::nullopt;
    emit lookChanged();
    refresh();
}

void SegmentedMeterItem::setRedline(const QVariant& redline) {
    const auto value = optionalNumber(redline);
    // Undefined and null both give no number, so validity is compared as well to notice a switch
    // between them.
    if (value == redlineValue_ && redline_.isValid() == redline.isValid()) return;
    redline_ = redline;
    redlineValue_ = value;
    emit lookChanged();
    refresh();
}

void SegmentedMeterItem::setPeak(const QVariant& peak) {
    auto value = optionalNumber(peak);
    if (value && !std::isfinite(*value)) value.reset();
    const bool had = peakValue_.has_value();
    const double before = peakValue_.value_or(0);
    peak_ = peak;
    peakValue_ = value;
    // Presence is compared apart from the value because an absent peak and a peak of 0 both read
    // as 0 here. The raw variant is already stored, so the property returns it even on this early
    // exit.
    if (had == value.has_value() && before == value.value_or(0)) return;
    emit peakChanged();
    moveTo(shownPeak_, peakPace_, safeFraction(value.value_or(0)));
}

void SegmentedMeterItem::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
    // Leaving stillness moves nothing; the next change of a target springs again.
    if (!still) return;
    // Stilled mid-spring: what is drawn jumps to where the spring was going.
    for (auto* pace : {fractionPace_, peakPace_})
        if (pace) pace->stop();
    shownFraction_ = safeFraction(fraction_);
    shownPeak_ = safeFraction(peakValue_.value_or(0));
    shownMoved();
}

// Serves both the fraction and the peak: the shown field and its pace come in by reference, and
// the pace is created on the first move that needs a spring.
void SegmentedMeterItem::moveTo(double& shown, ui::PacedValue*& pace, double target) {
    // Stopped before the comparison: if the shown value is passing 0.5 on its way to 0.9 and the
    // new target is 0.5, it must stay there rather than run on.
    if (pace) pace->stop();
    if (shown == target) return;
    // Before the meter is complete or on screen there is nothing to spring from.
    if (still_ || !isComponentComplete() || !window()) {
        shown = target;
        shownMoved();
        return;
    }
    if (!pace) {
        pace = new ui::PacedValue(this);
        pace->setCurve(ui::PacedValue::Curve::SoftSpring);
        // The connection outlives this call, so it keeps the member's address and a copy of the
        // pace pointer. Both belong to this item, which is also the connection's context.
        double* field = &shown;
        ui::PacedValue* source = pace;
        connect(pace, &ui::PacedValue::valueChanged, this, [this, field, source] {
            const double v = source->value();
            if (v == *field) return;
            *field = v;
            shownMoved();
        });
    }
    // Starts at the shown value, so a new target in mid-spring causes no jump.
    pace->run(shown, target);
}

void SegmentedMeterItem::shownMoved() {
    emit shownChanged();
    refresh();
}

int SegmentedMeterItem::count() const { return meterSegmentCount(width(), segmentCount_); }
double SegmentedMeterItem::spacing() const { return meterSpacing(height()); }
double SegmentedMeterItem::segmentWidth() const { return meterSegmentWidth(width(), count(), spacing()); }
// Counts from the shown fraction, not the one set, so segments light up as the spring moves.
int SegmentedMeterItem::lit() const { return meterLitCount(shownFraction_, count()); }

double SegmentedMeterItem::peakX() const {
    if (!peakValue_) return -1;
    return meterPeakOffset(shownPeak_, shownFraction_, width()).value_or(-1);
}

SegmentedMeterItem::Look SegmentedMeterItem::look() const {
    Look l;
    l.width = width();
    l.height = height();
    // None until a layout sizes the meter.
    l.count = l.width > 0 ? count() : 0;
    l.lit = lit();
    l.spacing = spacing();
    l.segmentWidth = segmentWidth();
    // Asks for the tones with nothing lit, so a segment in the zone answers RedUnlit. The first
    // hit is enough, because paint treats each later segment as red too.
    if (redlineValue_ && l.count > 0)
        for (int i = 0; i < l.count; ++i)
            if (meterSegmentTone(i, l.count, 0, redlineValue_) == SegmentTone::RedUnlit) {
                l.redFrom = i;
                break;
            }
    const double x = peakX();
    // Whole pixels, so the spring's tail does not repaint it.
    l.peakPixel = x >= 0 ? int(std::lround(std::max(0.0, x))) : -1;
    l.tint = tint_.rgba();
    l.unlit = unlitInk_.rgba();
    l.red = redInk_.rgba();
    return l;
}

void SegmentedMeterItem::refresh() {
    const int c = count();
    const double s = spacing();
    const double w = segmentWidth();
    if (c != lastCount_ || s != lastSpacing_ || w != lastSegmentWidth_) {
        // Stored before the signal, so a handler that leads back here finds no difference and does
        // not signal again.
        lastCount_ = c;
        lastSpacing_ = s;
        lastSegmentWidth_ = w;
        emit geometryDerived();
    }
    const int l = lit();
    if (l != lastLit_) {
        lastLit_ = l;
        emit litChanged();
    }
    // The derived values above are announced even during construction; only the painting waits for
    // componentComplete.
    if (!isComponentComplete()) return;
    const Look next = look();
    if (next == painter_->drawn) return;
    painter_->drawn = next;
    painter_->setSize(QSizeF(next.width, next.height + 2 * kMarkOverhang));
    painter_->update();
}

void SegmentedMeterItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone changes nothing that is drawn, so it is left out.
    if (newGeometry.size() != oldGeometry.size()) refresh();
}

void SegmentedMeterItem::componentComplete() {
    QQuickItem::componentComplete();
    refresh();
}

} // namespace kestrova::arcade
