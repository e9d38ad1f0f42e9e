pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

Item {
    width: 200
    height: 200

    Rectangle { anchors.fill: parent; color: "white" }
    TacticalGauge {
        id: gauge
        x: 50
        y: 50
        diameter: 100
        ring: 10
        fraction: 0
        tint: "#0000ff"
        redline: 0.5
    }

    TestCase {
        name: "TacticalGauge"
        when: windowShown

        // The strongest pixel of a 3 × 3 neighbourhood at an angle and radius about the gauge's centre.
        function sample(image, degrees, radius, score) {
            var a = degrees * Math.PI / 180
            var cx = 50 + radius * Math.cos(a), cy = 50 + radius * Math.sin(a)
            var best = null, bestScore = -1e9
            for (var dx = -1; dx <= 1; ++dx)
                for (var dy = -1; dy <= 1; ++dy) {
                    var p = image.pixel(Math.round(cx) + dx, Math.round(cy) + dy)
                    var s = score(p)
                    if (s > bestScore) { bestScore = s; best = p }
                }
            return bestScore
        }
        function redness(p) { return (p.r - (p.g + p.b) / 2) * 255 }
        function blueness(p) { return (p.b - (p.r + p.g) / 2) * 255 }

        function test_redZoneFromTheRedlineAndNeedleAtTheStart() {
            waitForRendering(gauge)
            var image = grabImage(gauge)
            // Red zone: from 135 + 270 × 0.5 = 270 degrees (the top) to the end at 405.
            verify(sample(image, 300, 47, redness) > 25, "red zone after the redline")
            verify(sample(image, 395, 47, redness) > 25, "red zone to the end")
            verify(sample(image, 250, 47, redness) < 8, "no red before the redline")
            // Fraction 0: no value arc, the needle at 135 degrees.
            verify(sample(image, 135, 40, blueness) > 60, "needle at 135 degrees")
            verify(sample(image, 160, 40, blueness) < 10, "nothing blue beside the needle")
            verify(sample(image, 180, 47, blueness) < 10, "no value arc for 0")
        }

        function darkness(p) { return (1 - (p.r + p.g + p.b) / 3) * 255 }

        // The face is one image: it must still show the track and the ticks, and redraw when the
        // redline moves.
        function test_faceShowsTrackTicksAndFollowsTheRedline() {
            waitForRendering(gauge)
            var image = grabImage(gauge)
            verify(sample(image, 200, 47, darkness) > 8, "the track")
            verify(sample(image, 200, 30, darkness) < 2, "inside the ring, between the ticks")
            verify(sample(image, 270, 34, darkness) > 15, "the long tick at the top")
            verify(sample(image, 162, 36, darkness) > 15, "a short tick")
            verify(sample(image, 162, 32, darkness) < 2, "short ticks stay short")
            gauge.redline = 0.8
            waitForRendering(gauge)
            image = grabImage(gauge)
            verify(sample(image, 300, 47, redness) < 8, "no red before the moved redline")
            verify(sample(image, 395, 47, redness) > 25, "red after it")
            gauge.redline = undefined
            waitForRendering(gauge)
            verify(sample(grabImage(gauge), 395, 47, redness) < 8, "no red zone without a redline")
            gauge.redline = 0.5
        }

        function test_notANumberReadsAsZero() {
            gauge.fraction = NaN
            compare(gauge.safe, 0)
            compare(gauge.Accessible.description, "0.0%")
            gauge.fraction = 0
        }
    }
}
