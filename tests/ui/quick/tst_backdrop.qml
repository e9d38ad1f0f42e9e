pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import Kestrova.UI

// A chart's backdrop is one image: its fill, grid and dashed guides must all be in it.
Item {
    width: 120
    height: 60

    Rectangle { anchors.fill: parent; color: "white" }
    ChartBackdrop {
        id: backdrop
        anchors.fill: parent
        cut: 6
        fillColor: "#200000ff"
        gridSpacing: 16
        gridColor: "black"
        gridWidth: 2
        guideYs: [40.5]
        guideColors: ["red"]
    }

    TestCase {
        name: "ChartBackdrop"
        when: windowShown

        function red(p) { return p.r > 0.8 && p.g < 0.3 }

        function test_fillGridAndDashedGuide() {
            waitForRendering(backdrop)
            const image = grabImage(backdrop)
            const fill = image.pixel(8, 8)
            verify(fill.b > fill.r + 0.05, "the tinted fill")
            compare(image.pixel(0, 0), Qt.rgba(1, 1, 1, 1), "the cut corner stays clear")
            verify(image.pixel(16, 8).r < 0.5, "a grid line every 16 points")
            verify(image.pixel(8, 16).r < 0.5)
            // Along the guide: dashes of about four points with gaps between, not one solid line.
            let dashes = 0, gaps = 0
            for (let x = 2; x < 14; ++x) {
                if (red(image.pixel(x, 40))) ++dashes
                else ++gaps
            }
            verify(dashes >= 4 && gaps >= 3, "dashed: " + dashes + " on, " + gaps + " off")
            backdrop.guideYs = []
            waitForRendering(backdrop)
            verify(!red(grabImage(backdrop).pixel(3, 40)), "no guide once it is gone")
        }
    }
}
