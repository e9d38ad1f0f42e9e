pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The shared softSpring spring (see Motion.h); use inside a Behavior whose enabled is !Motion.still.
// `paced` for figures a sampling pass moves, so they step on the pass's shared beat.
NumberAnimation {
    property bool paced: false
    duration: Motion.softSpringDuration
    easing: paced ? Motion.pacedSoftSpring() : Motion.softSpring
}
