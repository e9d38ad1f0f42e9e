pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

Item {
    width: 300
    height: 200

    TacticalGauge { id: gauge; fraction: 0.1 }
    MeterBar { id: bar; y: 80; width: 200; height: 6; fraction: 0.1 }
    LiveValue { id: live; y: 100; text: "9.9%" }

    // What each animation draws, frame by frame.
    property var drawnArcs: []
    property var rollSteps: []
    Connections { target: gauge; function onDrawnChanged() { drawnArcs.push(gauge.drawn) } }
    Connections {
        target: live
        function onTravelChanged() { rollSteps.push(live.travel) }
        function onFadeChanged() { rollSteps.push(live.fade) }
    }

    TestCase {
        name: "ReduceMotion"
        when: windowShown

        function cleanup() { TestSettings.remove("reduceAppMotion") }

        function test_withReduceMotionValuesJumpAtOnce() {
            TestSettings.set("reduceAppMotion", true)
            verify(Motion.still)
            gauge.fraction = 0.8
            compare(gauge.shown, gauge.toPixel(0.8))
            fuzzyCompare(gauge.shown, 0.8, 1 / gauge.pixelSteps)
            bar.fraction = 0.9
            compare(bar.meter.shownFraction, 0.9)
            live.text = "10.0%"
            compare(live.roll, 1)
        }

        function test_otherwiseTheyMoveWithTheSpring() {
            verify(!Motion.still) // the private test bus has no desktop portal
            gauge.fraction = 0.3
            verify(gauge.shown !== gauge.toPixel(0.3))
            tryCompare(gauge, "shown", gauge.toPixel(0.3), 2000)
            bar.fraction = 0.2
            verify(bar.meter.shownFraction !== 0.2)
            tryCompare(bar.meter, "shownFraction", 0.2, 2000)
            live.text = "11.0%"
            verify(live.roll < 1)
            tryCompare(live, "roll", 1, 2000)
        }

        // The animations' own frames draw whole pixels (and the roll's fade 32 steps), so the tail of a
        // spring, which moves by less, changes nothing on screen and draws no frame.
        function test_framesInFlightDrawWholePixels() {
            TestSettings.set("reduceAppMotion", true)
            gauge.fraction = 0.2
            TestSettings.remove("reduceAppMotion")
            drawnArcs = []
            const start = gauge.drawn
            gauge.fraction = 0.2 + 4 / gauge.pixelSteps
            tryCompare(gauge, "shown", gauge.toPixel(gauge.fraction), 2000)
            // Four pixels there and one to spare. A pixel stepped back (the spring's overshoot, or its
            // start read late on a busy machine) is drawn twice, out and back; one is allowed, a wobble
            // is not.
            let back = 0
            let previous = start
            for (const arc of drawnArcs) {
                back += Math.max(0, Math.round((previous - arc) * gauge.pixelSteps))
                previous = arc
            }
            verify(back <= 1, "stepped back by " + back + " pixels")
            verify(drawnArcs.length > 0 && drawnArcs.length <= 5 + 2 * back, "one redraw a pixel: " + drawnArcs.length)
            for (const arc of drawnArcs)
                fuzzyCompare(arc * gauge.pixelSteps, Math.round(arc * gauge.pixelSteps), 1e-6)
            compare(drawnArcs[drawnArcs.length - 1], gauge.toPixel(gauge.fraction))

            rollSteps = []
            live.text = "12.5%"
            tryCompare(live, "roll", 1, 2000)
            verify(rollSteps.length > 0)
            for (const step of rollSteps)
                verify(Number.isInteger(step) || Number.isInteger(step * 32), "drawn in whole steps: " + step)
        }

        // The arc moves in whole pixels of its length, so a smaller change draws nothing new and starts
        // no spring; a tiny value still shows rather than rounding away.
        function test_aChangeUnderAPixelStartsNoAnimation() {
            TestSettings.set("reduceAppMotion", true)
            gauge.fraction = 0.5
            TestSettings.remove("reduceAppMotion")
            verify(!Motion.still)
            // From a whole pixel: 0.5 itself may lie a fifth of a pixel short of the next one.
            const settled = gauge.shown
            gauge.fraction = settled + 0.2 / gauge.pixelSteps
            compare(gauge.shown, settled, "no animation for a fifth of a pixel")
            gauge.fraction = settled + 3 / gauge.pixelSteps
            verify(gauge.shown !== gauge.toPixel(gauge.fraction), "three pixels start the spring")
            tryCompare(gauge, "shown", gauge.toPixel(gauge.fraction), 2000)
            compare(gauge.toPixel(0.1 / gauge.pixelSteps), 1 / gauge.pixelSteps)
            TestSettings.set("reduceAppMotion", true)
            gauge.fraction = 0.1 / gauge.pixelSteps
            TestSettings.remove("reduceAppMotion")
            gauge.fraction = 0.3 / gauge.pixelSteps
            compare(gauge.shown, 1 / gauge.pixelSteps, "two tiny values draw the same pixel")
        }
    }
}
