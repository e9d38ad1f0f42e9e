import QtQuick
import QtTest
import Kestrova.UI
import Kestrova.BenchmarkViews
import ReactorTest

// The reactor gauge on the software backend: solid fills sampled away from edges, text and glows.
Item {
    id: root
    width: 400
    height: 400

    Component {
        id: reactorComp
        BenchReactor { width: 200; tint: Theme.cyan }
    }

    TestCase {
        name: "BenchReactor"
        when: windowShown

        function make(props) {
            const r = createTemporaryObject(reactorComp, root, props)
            waitForRendering(r)
            return r
        }
        function near(actual, expected, what) {
            verify(Math.abs(actual - expected) <= 3 / 255, what + ": " + actual + " vs " + expected)
        }
        function tube(r) {
            const t = findChild(r, "reactorTube")
            const p = t.mapToItem(r, 0, 0)
            return { x: p.x, y: p.y, w: t.width, h: t.height, bottom: p.y + t.height, mid: p.x + t.width / 2 }
        }
        // The pixel at `radius` from the centre of the ring stack, at an angle in degrees from three o'clock.
        function onRing(r, image, radius, degrees) {
            const rings = findChild(r, "reactorRings")
            const a = degrees * Math.PI / 180
            const p = rings.mapToItem(r, rings.width / 2 + radius * Math.cos(a), rings.height / 2 - radius * Math.sin(a))
            return image.pixel(Math.round(p.x), Math.round(p.y))
        }
        function still(on) { ReactorFixture.setSetting("reduceAppMotion", on) }
        function countFrames(item, ms) {
            const w = item.Window.window
            let frames = 0
            const count = () => { frames++ }
            w.frameSwapped.connect(count)
            wait(ms)
            w.frameSwapped.disconnect(count)
            return frames
        }

        function init() { still(true) }
        function cleanup() { still(false) }

        // Score 1000 fills half the tube (2 + 0.5 × (h − 4) above its bottom), C at its foot; above 2000
        // fills it to the top; a negative score leaves the 2-point column. The column's glow reaches a few
        // points past its top, so the empty body is sampled beyond it.
        function test_tubeFill_data() {
            return [{ tag: "1000", score: 1000, text: "1000", filledAt: 5, emptyAt: 2 + 0.5 * (0.62 * 118 - 4) + 7 },
                    { tag: "2500", score: 2500, text: "2500", filledAt: 0.62 * 118 - 6, emptyAt: -1 },
                    { tag: "-5", score: -5, text: "-5", filledAt: -1, emptyAt: 8 }]
        }
        function test_tubeFill(data) {
            const r = make({ score: data.score })
            const t = tube(r)
            const image = grabImage(r)
            const foot = image.pixel(Math.round(t.mid), Math.round(t.bottom - 5))
            if (data.score > 0) verify(foot.b > 0.7 && foot.r < 0.6, "cyan at the column's foot: " + foot)
            if (data.filledAt > 0) {
                const c = image.pixel(Math.round(t.mid), Math.round(t.bottom - data.filledAt))
                verify(Math.max(c.r, c.g, c.b) > 0.5, "inside the column: " + c)
            }
            if (data.emptyAt > 0) {
                const c = image.pixel(Math.round(t.mid), Math.round(t.bottom - data.emptyAt))
                near(c.r, 0.05, "the tube's body above the column")
                near(c.b, 0.05, "the tube's body above the column")
            }
            compare(findChild(r, "reactorNumber").text, data.text)
        }

        // The marker spans w + 6: the pixel just outside the tube's side is the marker's white.
        function test_peakMarker_data() {
            return [{ tag: "1000 at rest", peak: 1000, running: false, marked: true },
                    { tag: "40 at rest", peak: 40, running: false, marked: false },
                    { tag: "1000 while running", peak: 1000, running: true, marked: false }]
        }
        function test_peakMarker(data) {
            const r = make({ peakScore: data.peak, isRunning: data.running })
            wait(50)
            const t = tube(r)
            const image = grabImage(r)
            const raise = 2 + (t.h - 4) * Math.min(data.peak / 2000, 1) + 0.75
            const c = image.pixel(Math.round(t.x - 1.5), Math.round(t.bottom - raise))
            compare(findChild(r, "peakMarker").visible, data.marked)
            if (data.marked) verify(c.r > 0.9 && c.g > 0.9 && c.b > 0.9, "white marker: " + c)
            else verify(c.r < 0.3, "no marker: " + c)
        }

        function test_fuseBurningStill() {
            const r = make({ fusePhase: ReactorFixture.burning(3, 5), fuseStartedAt: new Date(Date.now() - 4000) })
            compare(r.drive.level, 0.4) // whole-second steps, not the 0.8 of the clock
            compare(findChild(r, "reactorNumber").text, "3")
            compare(findChild(r, "reactorNumber").font.pixelSize, 40)
            compare(findChild(r, "reactorCaption").text, "CHARGING")
            compare(findChild(r, "reactorReadout").Accessible.description, "Charging, 3 seconds left")
            const lamp = findChild(r, "reactorLamp")
            const p = lamp.mapToItem(r, lamp.width / 2, lamp.height / 2)
            const c = grabImage(r).pixel(Math.round(p.x), Math.round(p.y))
            near(c.r, Theme.orange.r, "orange lamp")
            near(c.g, Theme.orange.g, "orange lamp")
            near(c.b, Theme.orange.b, "orange lamp")
        }

        function test_ignitionShowsTheContainmentUntilItsHoldEnds() {
            still(false) // a hold of 0.26 s, long enough to look at
            const r = make({})
            r.fusePhase = ReactorFixture.igniting()
            tryCompare(r.drive, "containment", true, 200)
            waitForRendering(r)
            // 0.39 d out, while the ring stack springs from 1 to 1.04 (the 3-point stroke covers both).
            const ring = onRing(r, grabImage(r), 47, 0)
            verify(ring.r > 0.9 && ring.g > 0.7 && ring.b < 0.3, "yellow ring: " + ring)
            compare(findChild(r, "reactorNumber").text, "FULL")
            compare(findChild(r, "reactorCaption").text, "IGNITION")
            tryCompare(r.drive, "containment", false, 500)
            waitForRendering(r)
            const gone = onRing(r, grabImage(r), 0.39 * 118, 0)
            verify(gone.r < 0.5, "no ring after the hold: " + gone)
        }

        function test_chargeArcFromTwelveClockwise() {
            const r = make({ isRunning: true, progress: 0.5, stageLabel: "Memory bandwidth" })
            wait(50)
            const image = grabImage(r)
            const lit = onRing(r, image, 59, 0)
            verify(Math.max(lit.r, lit.g, lit.b) > 0.6, "three o'clock is lit: " + lit)
            const unlit = onRing(r, image, 59, 180)
            verify(Math.max(unlit.r, unlit.g, unlit.b) < 0.3, "nine o'clock is not: " + unlit)
            compare(findChild(r, "reactorNumber").text, "50%")
            compare(findChild(r, "reactorCaption").text, "BOOST")
            verify(findChild(r, "reactorStage").visible)
            compare(findChild(r, "reactorReadout").Accessible.description, "Charging, 50 percent")
            r.fusePhase = ReactorFixture.burning(2, 3) // the stage line waits for the fuse
            verify(!findChild(r, "reactorStage").visible)
        }

        // With motion the number springs up to the score it shows (the view's count is what the readout
        // reads) while the landing flashes and settles.
        function test_landingCountsUpToTheScore() {
            still(false)
            const r = make({ isRunning: true, progress: 0.9 })
            r.isRunning = false
            r.score = 1000
            tryCompare(r.drive, "flash", true, 200)
            verify(findChild(r, "reactorNumber").text !== "1000", "counting, not there yet")
            tryCompare(findChild(r, "reactorNumber"), "text", "1000", 2000)
            tryCompare(r.drive, "flash", false, 500)
            tryCompare(r, "shownFill", 0.5, 2000)
            compare(findChild(r, "reactorReadout").Accessible.description, "1000 points")
        }

        function test_noFramesAtRestOrStillAndAtMostThirtyASecondWhileFusing() {
            still(false)
            const r = make({ score: 1200, peakScore: 1500 })
            wait(1000) // the appear animations
            compare(countFrames(r, 2000), 0)

            r.score = undefined
            r.fuseStartedAt = new Date()
            r.fusePhase = ReactorFixture.burning(5, 5)
            wait(800) // the number's short spring towards the cleared score
            const fusing = countFrames(r, 2000)
            verify(fusing <= 60, fusing + " frames in 2 s")
            verify(fusing >= 20, "the tube rises with the clock: " + fusing + " frames in 2 s")

            still(true)
            wait(200)
            compare(countFrames(r, 2000), 0)
        }
    }
}
