pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The shared snappySpring spring (see Motion.h); use inside a Behavior whose enabled is !Motion.still.
NumberAnimation {
    duration: Motion.snappySpringDuration
    easing: Motion.snappySpring
}
