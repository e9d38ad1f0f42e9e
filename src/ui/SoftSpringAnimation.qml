pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The shared softSpring spring (see Motion.h); use inside a Behavior whose enabled is !Motion.still.
// Figures a sampling pass moves use a PacedValue instead, which steps on the pass's shared beat.
NumberAnimation {
    duration: Motion.softSpringDuration
    easing: Motion.softSpring
}
