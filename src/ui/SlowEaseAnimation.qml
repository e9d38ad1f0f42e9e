pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The shared slow ease in and out of 0.55 s; use inside a Behavior whose enabled is !Motion.still.
NumberAnimation {
    duration: Motion.slowEaseDuration
    easing: Motion.ease
}
