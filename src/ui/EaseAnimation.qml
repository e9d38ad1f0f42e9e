pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The shared ease in and out of 0.45 s; use inside a Behavior whose enabled is !Motion.still.
NumberAnimation {
    duration: Motion.easeDuration
    easing: Motion.ease
}
