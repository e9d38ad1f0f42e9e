/*
 * Turns a change of the watched value into a pressed state that a delayed call releases again.
 */
#include "ui/TickFeedback.h"

#include "platform/Port.h"
#include "ui/DelayScheduler.h"

namespace kestrova::ui {

void TickFeedback::setValue(const QVariant& value) {
    if (value == value_) return;
    value_ = value;
    emit valueChanged();
    // Before the first show, or while still, a value is stored and announced but starts no pulse.
    if (!shown_ || still_) return;
    setPressed(true);
    platform::port<DelayScheduler>().after(pulseSeconds, this, [this] { setPressed(false); });
}

void TickFeedback::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
}

void TickFeedback::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    emit pressedChanged();
}

} // namespace kestrova::ui
