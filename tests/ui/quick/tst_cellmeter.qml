pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

// A table cell's meter bar is one painted image: it must cover what the cut-corner shape covered, at
// every width the fraction gives.
Rectangle {
    width: 120
    height: 60
    color: "white"

    CellMeter {
        id: meter
        y: 4
        width: 100
        height: 20
        tint: "blue"
        emphasised: true
    }
    ArcadeShape {
        id: shape
        y: 32
        cut: 3
        height: 20
        fillColor: Theme.alpha("blue", 0.3)
    }

    TestCase {
        name: "CellMeter"
        when: windowShown

        function test_paintedBarMatchesTheShape_data() {
            return [
                { tag: "half", fraction: 0.5, width: 50 },
                { tag: "a sliver shows 2 points", fraction: 0.001, width: 2 },
                { tag: "overfull is the whole cell", fraction: 3, width: 100 },
                { tag: "a fraction of 0 draws nothing", fraction: 0, width: 0 },
                { tag: "not a number draws nothing", fraction: NaN, width: 0 },
                { tag: "an odd width", fraction: 0.377, width: 37.7 },
            ]
        }
        function test_paintedBarMatchesTheShape(data) {
            meter.text = ""
            meter.fraction = data.fraction
            shape.width = data.width
            shape.visible = data.width > 0
            waitForRendering(meter)
            const image = grabImage(meter.parent)
            let worst = 0
            for (let y = 0; y < 20; ++y)
                for (let x = 0; x < 104; ++x) {
                    const a = image.pixel(x, 4 + y), b = image.pixel(x, 32 + y)
                    worst = Math.max(worst, Math.abs(a.r - b.r), Math.abs(a.g - b.g), Math.abs(a.b - b.b))
                }
            verify(worst < 0.04, "largest channel difference " + worst)
            if (data.width > 0) {
                const inside = image.pixel(Math.min(data.width, 100) / 2, 14)
                verify(inside.r < 0.9, "the bar is tinted")
            }
        }
    }
}
