pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The shared softSpring spring (see Motion.h); use inside a Behavior whose enabled is !Motion.still.
NumberAnimation {
    duration: Motion.softSpringDuration
    easing: Motion.softSpring
}
